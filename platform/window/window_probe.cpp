// The display probe, on a thread of its own so that a display that never answers cannot hold the
// start-up; its answer is kept for the run.
#include "platform/window/window_probe.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/window/window.h"
#include "platform/window/window_x11.h"

namespace {

// The desktop entry's StartupWMClass: the desktop matches the window to its entry by it.
constexpr const char* kWindowClass = "ptrevok";

// How long the probe waits for a display to answer: one that accepts the connection and never
// answers would otherwise hold the start-up for ever.
constexpr std::chrono::seconds kDisplayProbeWait{2};

// SDL video as the probe found it working, for the window to take over: starting it again would
// connect to the display twice more. Written on the probe's thread, read once it is joined.
bool probe_session_open = false;

const char* Setting(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

bool StartVideo() {
  // SIGINT and SIGTERM end the run with their own status, as in the terminal, not as a quit.
  SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
  // A drill left alone may let the screen saver start, as it did on the PC.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The window's own surface (shared memory on X11) rather than one behind a GPU context.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL reads the class from these when it makes the window; a value the user set stays.
  setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// Why the display named opens no window, once SDL found none.
std::string WhyNoWindow() {
  if (const char* x11 = Setting("DISPLAY")) return X11DisplayRefusal(x11);
  if (const char* wayland = Setting("WAYLAND_DISPLAY")) {
    return std::string("no window opens on the Wayland display ") + wayland;
  }
  return "no display is named (DISPLAY, WAYLAND_DISPLAY)";
}

// Whether the display is usable, with SDL's video left open for the window.
bool ProbeDisplay() {
  const char* driver = Setting("SDL_VIDEODRIVER");
  const bool offscreen = driver && std::string(driver) == "offscreen";
  if (!offscreen && !Setting("DISPLAY") && !Setting("WAYLAND_DISPLAY")) return false;
  if (!StartVideo()) return false;
  // With an unreachable display SDL quietly falls back to a driver that shows nothing; a
  // pupil is better served by the terminal then.
  const char* chosen = SDL_GetCurrentVideoDriver();
  const std::string name = chosen ? chosen : "";
  const bool shows_nothing = name == "offscreen" || name == "dummy" || name.empty();
  if (offscreen || !shows_nothing) {
    probe_session_open = true;
    return true;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return false;
}

// The probe on a thread of its own, given up on after the wait: the display is then as good as
// unusable, and the thread is left to end whenever the display answers, if ever. Without a
// thread to be had, the probe runs here, unbounded. Nothing when it was given up on.
std::optional<bool> ProbeDisplayWithin(std::chrono::milliseconds wait) {
  struct Probe {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<bool> usable;
  };
  const auto probe = std::make_shared<Probe>();
  std::thread thread;
  try {
    thread = std::thread([probe] {
      const bool usable = ProbeDisplay();
      SDL_TLSCleanup();  // SDL's per-thread error text, which only its own threads free
      std::lock_guard lock(probe->mutex);
      probe->usable = usable;
      probe->done.notify_all();
    });
  } catch (const std::system_error&) {
    return ProbeDisplay();
  }
  std::unique_lock lock(probe->mutex);
  if (!probe->done.wait_for(lock, wait, [&] { return probe->usable.has_value(); })) {
    thread.detach();
    return std::nullopt;
  }
  lock.unlock();
  thread.join();
  return probe->usable;
}

// Why the probe found no display. Asked here, on the caller's thread, once the probe has ended:
// finding the reason borrows standard error for a moment, which no thread left running may do.
std::string ProbeRefusal() {
  const std::optional<bool> usable = ProbeDisplayWithin(kDisplayProbeWait);
  if (usable == true) return {};
  if (usable == false) return WhyNoWindow();
  const char* name = Setting("DISPLAY") ? Setting("DISPLAY") : Setting("WAYLAND_DISPLAY");
  return "the display " + std::string(name ? name : "named") + " did not answer within " +
         std::to_string(kDisplayProbeWait.count()) + " s";
}

}  // namespace

const std::string& DisplayRefusal() {
  static const std::string refusal = ProbeRefusal();
  return refusal;
}

bool GraphicalDisplayAvailable() {
  return DisplayRefusal().empty();
}

bool StartVideoForWindow() {
  return std::exchange(probe_session_open, false) || StartVideo();
}
