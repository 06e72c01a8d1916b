// Loads the window presenter from its module, and only when a window may open: a run in a
// terminal then maps none of SDL's video nor the libraries it brings along.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "console/platform.h"
#include "platform/audio/audio.h"

// The module's entries; C names, so the loader can look them up.
extern "C" {
// Whether a graphical display can be reached.
bool ptrevok_window_display_available();
// Why not, naming the display, once the answer above was no; the text lives as long as the module.
const char* ptrevok_window_display_refusal();
// Takes the tones (may be null); the caller owns the window returned, null when none opens.
// `column_answers` (may be null) asks the program, as each screen is said, whether answers are
// typed digit by digit: the program's own state, which the module does not share.
Platform* ptrevok_window_open(ToneOutput* tones, bool (*column_answers)());
}

// Whether the environment names a display (X11 or Wayland) or an SDL video driver, so that a
// window may open; without one the module is never loaded. `environment` looks a variable up
// like getenv; an empty value counts as unset.
bool DisplayMayBeThere(const std::function<const char*(const char*)>& environment);

// The module file in the directory this program was built to look in (window_module_dir.cpp,
// one copy in each program).
std::string WindowModulePath();

// The window presenter in its loaded module. The module is never unloaded: a window it opened
// may live until the process ends.
class WindowModule {
 public:
  // Nothing, with `error` saying why, when the file cannot be loaded as the window module.
  static std::optional<WindowModule> Load(const std::string& path, std::string& error);

  bool DisplayAvailable() const { return display_available_(); }
  // Why no window opens on the display named, once DisplayAvailable said none does.
  std::string DisplayRefusal() const { return display_refusal_(); }
  // Null when no window can be opened.
  std::unique_ptr<Platform> Open(std::unique_ptr<ToneOutput> tones,
                                 bool (*column_answers)() = nullptr) const {
    return std::unique_ptr<Platform>(open_(tones.release(), column_answers));
  }

 private:
  WindowModule() = default;
  decltype(&ptrevok_window_display_available) display_available_ = nullptr;
  decltype(&ptrevok_window_display_refusal) display_refusal_ = nullptr;
  decltype(&ptrevok_window_open) open_ = nullptr;
};
