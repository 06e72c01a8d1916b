// The program's entry: picks the presenter the machine offers (or PTREVOK_ADAPTER asks for) and
// runs the program on it. The window presenter is a module, loaded only when a display may be
// there, so that a run in a terminal starts quickly and small.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "flow/run.h"
#include "platform/audio/audio.h"
#include "platform/terminal/terminal.h"
#include "platform/window/window_loader.h"

namespace {

// Every line of the message (a failure report has two) names the program.
int Fail(const std::string& message) {
  std::size_t start = 0;
  do {
    const std::size_t end = std::min(message.find('\n', start), message.size());
    std::fprintf(stderr, "ptrevok: %.*s\n", int(end - start), message.data() + start);
    start = end + 1;
  } while (start < message.size());
  return 1;
}

bool HaveTerminal() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

}  // namespace

int main() {
  const char* setting = std::getenv("PTREVOK_ADAPTER");
  const std::string adapter = setting ? setting : "";

  // The window module is loaded only when a window may open. When it cannot be loaded the
  // terminal serves, unless the window was asked for.
  const bool window_possible = adapter == "ega" || adapter.empty();
  const bool may_have_display =
      DisplayMayBeThere([](const char* name) { return std::getenv(name); });
  std::optional<WindowModule> window;
  std::string window_error;
  if (window_possible && may_have_display) {
    window = WindowModule::Load(WindowModulePath(), window_error);
    if (!window && adapter == "ega") return Fail(window_error);
  }

  std::unique_ptr<Platform> platform;
  if (adapter == "ega" || (adapter.empty() && window && window->DisplayAvailable())) {
    if (!window || !window->DisplayAvailable()) {
      return Fail("PTREVOK_ADAPTER=ega needs a graphical display");
    }
    platform = window->Open(OpenToneOutput());
    if (!platform) return Fail("cannot open a window on this display");
  } else if (adapter.empty() || adapter == "color" || adapter == "colour" || adapter == "mono") {
    if (!HaveTerminal()) {
      // With a display but no module, the module is what is wrong, not the missing terminal.
      return Fail(window_error.empty() ? "needs a terminal or a graphical display to run"
                                       : window_error);
    }
    if (std::string refusal = TerminalRefusal(); !refusal.empty()) return Fail(refusal);
    const bool colour = adapter == "mono" ? false : adapter.empty() ? TerminalHasColour() : true;
    platform = OpenTerminal(colour, OpenToneOutput());
    if (!platform) return Fail("cannot use this terminal");
  } else {
    return Fail("PTREVOK_ADAPTER must be ega, color or mono, not \"" + adapter + "\"");
  }

  RunResult result;
  try {
    result = RunProgram(*platform);
  } catch (const std::exception& error) {
    platform->Restore();
    return Fail(std::string("stopped: ") + error.what());
  }
  platform.reset();
  if (!result.message.empty()) Fail(result.message);
  return result.status;
}
