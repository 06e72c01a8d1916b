// The window presenter: the console's 640 x 350 EGA picture in an SDL2 window shown at 4:3, keys
// as PC key texts, tones through the sound output. It draws only when the screen changed or the
// cursor blinks (then only the cursor's cell), and otherwise sleeps in the event wait. The picture
// is scaled into the window's own surface: no GPU context, which on a software-rendered desktop
// would cost more than the whole program.
#include "platform/window/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/clock/host_clocks.h"
#include "platform/ega/ega_raster.h"
#include "platform/shared_library/shared_library.h"
#include "platform/signals/signals.h"
#include "platform/window/window_icon.h"
#include "platform/window/window_keys.h"

namespace {

// EGA pixels are taller than wide: the 640 x 350 frame fills a 4:3 picture.
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;

bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// The desktop entry's StartupWMClass: the desktop matches the window to its entry by it.
constexpr const char* kWindowClass = "ptrevok";

// The icon at twice its drawn size, each pixel a sharp square.
void SetIcon(SDL_Window* window) {
  constexpr int kScale = 2;
  constexpr int kSize = kIconSizePx * kScale;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  for (int y = 0; y < kSize; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(icon->pixels) +
                                                 y * icon->pitch);
    for (int x = 0; x < kSize; ++x) row[x] = IconPixelArgb(x / kScale, y / kScale);
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// The largest whole multiple of the 4:3 picture that fits the desktop with room to spare.
int WindowScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  const int scale = std::min(usable.w * 9 / 10 / kPictureWidth, usable.h * 9 / 10 / kPictureHeight);
  return std::max(scale, 1);
}

// Whether the desktop will put a window in full screen when asked: on X, only a window manager
// does, and one that says it can. Without one (a kiosk session) SDL would draw for the whole
// display into a window that keeps its size. Xlib is SDL's, already loaded; it is looked up here
// rather than linked, so the module needs no more than SDL.
bool DesktopDoesFullScreen(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return true;
  decltype(&XInternAtom) intern_atom;
  decltype(&XDefaultRootWindow) default_root;
  decltype(&XGetWindowProperty) get_property;
  decltype(&XFree) free_data;
  const bool found = FindFunction(xlib, "XInternAtom", intern_atom) &&
                     FindFunction(xlib, "XDefaultRootWindow", default_root) &&
                     FindFunction(xlib, "XGetWindowProperty", get_property) &&
                     FindFunction(xlib, "XFree", free_data);
  bool answers = !found;
  if (found) {
    Display* display = info.info.x11.display;
    // A manager names the atoms it handles in _NET_SUPPORTED on the root window; a full list is
    // a few hundred atoms at most.
    const Atom supported = intern_atom(display, "_NET_SUPPORTED", True);
    const Atom full_screen = intern_atom(display, "_NET_WM_STATE_FULLSCREEN", True);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (supported != None && full_screen != None &&
        get_property(display, default_root(display), supported, 0, 4096, False, AnyPropertyType,
                     &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
      if (format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        answers = std::find(atoms, atoms + count, full_screen) != atoms + count;
      }
      free_data(data);
    }
  }
  dlclose(xlib);
  return answers;
#else
  (void)window;
  return true;
#endif
}

// While the window waits in SDL's own event wait, the signals that end the run come to it as an
// SDL event from a thread that watches the signals' pipe: a signal handler may not touch SDL, and
// SDL's wait cannot watch the pipe. Where the window waits on its display's connection itself
// (X11), or no thread can be had, there is no such thread and the window reads the pipe.
class SignalWatcher {
 public:
  SignalWatcher() = default;
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;
  ~SignalWatcher() { Stop(); }

  // Installs the handlers, and starts the thread when `threaded`; false when the signals stay
  // as they were (the process ends with them).
  bool Start(bool threaded) {
    if (!InstallSignalHandlers({})) return false;
    installed_ = true;
    if (!threaded) return true;
    event_type_ = SDL_RegisterEvents(1);
    if (event_type_ == static_cast<Uint32>(-1) || pipe2(stop_, O_CLOEXEC) != 0) return true;
    try {
      thread_ = std::thread([this] { Watch(); });
    } catch (const std::system_error&) {
      CloseStopPipe();  // no thread to be had: the window reads the pipe itself
    }
    return true;
  }

  // Stopped and joined before the window goes: after this nothing of it reaches SDL.
  void Stop() {
    if (thread_.joinable()) {
      const char byte = 0;
      if (write(stop_[1], &byte, 1) < 0) {
        // An empty pipe of our own always takes one byte.
      }
      thread_.join();
      CloseStopPipe();
    }
    if (std::exchange(installed_, false)) UninstallSignalHandlers();
  }

  // Whether signals come as SDL events; otherwise the window reads them with TakeEnd.
  bool Threaded() const { return thread_.joinable(); }

  // The signal an event brings, or 0 when it is not this watcher's.
  int SignalOf(const SDL_Event& event) const {
    return thread_.joinable() && event.type == event_type_ ? event.user.code : 0;
  }

  // The first signal that ends the run among those the pipe holds, or 0.
  static int TakeEnd() {
    int ending = 0;
    for (int signal_number : PendingSignals()) {
      if (ending == 0 && IsEndSignal(signal_number)) ending = signal_number;
    }
    return ending;
  }

 private:
  void Watch() {
    for (;;) {
      pollfd fds[2] = {{SignalPipe(), POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      for (int signal_number : PendingSignals()) {
        if (!IsEndSignal(signal_number)) continue;
        SDL_Event event{};
        event.type = event_type_;
        event.user.code = signal_number;
        SDL_PushEvent(&event);
      }
    }
  }

  void CloseStopPipe() {
    for (int& fd : stop_) {
      if (fd >= 0) close(fd);
      fd = -1;
    }
  }

  bool installed_ = false;
  Uint32 event_type_ = 0;
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

// The descriptor of the window's X11 connection, or -1 on another video driver.
int X11ConnectionOf(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  return ConnectionNumber(info.info.x11.display);
#else
  (void)window;
  return -1;
#endif
}

// Without a thread to wake it, SDL's own event wait looks at the signals' pipe this often.
constexpr int kUnwatchedSignalCheckMs = 100;

class SdlWindow final : public HostClockPlatform {
 public:
  SdlWindow(SDL_Window* window, std::unique_ptr<ToneOutput> tones)
      : window_(window),
        tones_(std::move(tones)),
        frame_(kFramePixels),
        x11_connection_(X11ConnectionOf(window)) {
    // On X11 the window waits on its connection and the signals' pipe at once. A thread that
    // woke SDL's wait instead would send an X request of its own on SDL's second connection,
    // which the server may take after the window's end on the first: an X error for a window
    // already gone.
    signals_.Start(x11_connection_ < 0);
  }
  ~SdlWindow() override { Restore(); }

  VideoAdapter Adapter() override { return {.ega_active = true, .ega_switch_setting = 9}; }

  void Wait(const ScreenState& screen, TimePoint deadline, KeyBuffer& keys) override;

  void QueueTone(int freq_hz, int fast_timer_periods) override {
    tones_.Queue(freq_hz, fast_timer_periods);
  }
  void Silence() override { tones_.Silence(); }
  void Beep() override { tones_.Beep(); }
  bool PupilSeesStandardError() override { return false; }

  void Restore() override {
    if (!window_) return;
    signals_.Stop();
    // The sound goes first: its thread, opening or closing the device, must not touch SDL while
    // the window is torn down. A sound system that holds it past the wait leaves SDL as it is
    // but for the window; the process's end closes the rest.
    const bool sound_closed = tones_.Close();
    SDL_DestroyWindow(window_);
    if (sound_closed) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    window_ = nullptr;
  }

 private:
  void Present(const ScreenState& screen, TimePoint now);
  // Draws the frame's `area` on the window surface; returns the window pixels drawn.
  PixelRect Draw(SDL_Surface* surface, PixelRect area);
  // Returns true when the event brought input for the program.
  bool Handle(const SDL_Event& event, KeyBuffer& keys);
  void NoteDropped(KeyBuffer& keys);
  void BeepForDropped();
  // Handles the events SDL holds, and the signals when no thread brings them as events; true
  // when they brought input.
  bool HandlePending(KeyBuffer& keys);
  // Blocks until the display's connection or the signals' pipe has something, or the timeout.
  void WaitOnConnection(int timeout_ms);
  // F11 and Alt+Enter: the desktop's full screen where it has one, else the window itself made
  // as large as its display and put back afterwards.
  void ToggleFullScreen();

  SDL_Window* window_;
  PresenterTones tones_;
  std::vector<std::uint32_t> frame_;
  std::vector<std::uint32_t> scratch_;  // for window surfaces not in 32-bit XRGB
  PictureLayout layout_;
  SDL_Surface* drawn_surface_ = nullptr;
  std::optional<std::uint64_t> drawn_generation_;
  bool drawn_lit_ = false;
  bool needs_show_ = false;                  // exposed: show again what is drawn
  bool needs_repaint_ = false;               // resized or lost: draw everything again
  std::optional<SDL_Rect> own_full_screen_;  // the window's place before it filled the display
  TimePoint blink_origin_{};
  // Keys dropped in the batch of events being handled, and whether they include a key pressed
  // afresh; a held key's repeats beep once, not once per repeat.
  bool dropped_ = false;
  bool dropped_fresh_ = false;
  bool repeat_is_held_ = false;  // the last key down was an automatic repeat
  bool held_key_beeped_ = false;
  int x11_connection_;
  SignalWatcher signals_;
};

PixelRect SdlWindow::Draw(SDL_Surface* surface, PixelRect area) {
  const FrameSpan frame(frame_.data(), kFramePixels);
  if (surface->format->format == SDL_PIXELFORMAT_XRGB8888) {
    return ScaleArea(frame, area, layout_, static_cast<std::uint32_t*>(surface->pixels),
                     surface->pitch / 4);
  }
  scratch_.resize(std::size_t(surface->w) * surface->h);
  const PixelRect drawn = ScaleArea(frame, area, layout_, scratch_.data(), surface->w);
  if (drawn.width_px > 0) {
    SDL_ConvertPixels(drawn.width_px, drawn.height_px, SDL_PIXELFORMAT_XRGB8888,
                      &scratch_[std::size_t(drawn.y_px) * surface->w + drawn.x_px], surface->w * 4,
                      surface->format->format,
                      static_cast<std::uint8_t*>(surface->pixels) + drawn.y_px * surface->pitch +
                          drawn.x_px * surface->format->BytesPerPixel,
                      surface->pitch);
  }
  return drawn;
}

void SdlWindow::Present(const ScreenState& screen, TimePoint now) {
  // Taken at once, so that a surface that cannot be drawn now never makes the wait spin; the
  // next resize or exposure asks again.
  const bool repaint = std::exchange(needs_repaint_, false);
  const bool show = std::exchange(needs_show_, false);
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  const FrameSpan frame(frame_.data(), kFramePixels);
  bool whole = repaint || surface != drawn_surface_ || surface->w != layout_.window_width_px ||
               surface->h != layout_.window_height_px;
  std::optional<PixelRect> cell;
  if (drawn_generation_ != screen.generation) {
    // Any change lights the cursor at once, so it never hides just after a keystroke.
    blink_origin_ = now;
    drawn_lit_ = screen.cursor_visible;
    RasteriseFrame(screen, drawn_lit_, frame);
    drawn_generation_ = screen.generation;
    whole = true;
  } else if (const bool lit = screen.cursor_visible && CursorLit(blink_origin_, now);
             lit != drawn_lit_) {
    drawn_lit_ = lit;
    cell = RasteriseCursorCell(screen, lit, frame);
  }

  if (!whole && !cell) {
    if (show) SDL_UpdateWindowSurface(window_);
    return;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    drawn_surface_ = nullptr;  // draw it all when it can be locked again
    return;
  }
  if (whole) {
    if (surface->w != layout_.window_width_px || surface->h != layout_.window_height_px) {
      layout_ = LayOutPicture(surface->w, surface->h);
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    Draw(surface, {0, 0, kWidthPx, kHeightPx});
  } else {
    const PixelRect drawn = Draw(surface, *cell);
    cell = drawn;
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else if (cell->width_px > 0) {
    const SDL_Rect rect{cell->x_px, cell->y_px, cell->width_px, cell->height_px};
    SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
  }
  drawn_surface_ = surface;
}

// A full key buffer beeps once for the keys that came at once, and once for a key held down.
void SdlWindow::NoteDropped(KeyBuffer& keys) {
  if (!keys.TakeDropped()) return;
  dropped_ = true;
  dropped_fresh_ |= !repeat_is_held_;
}

void SdlWindow::BeepForDropped() {
  if (!std::exchange(dropped_, false)) return;
  if (std::exchange(dropped_fresh_, false) || !held_key_beeped_) Beep();
  held_key_beeped_ = true;
}

bool SdlWindow::HandlePending(KeyBuffer& keys) {
  bool input = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) input |= Handle(event, keys);
  if (!signals_.Threaded() && !keys.end_requested) {
    if (const int signal_number = SignalWatcher::TakeEnd(); signal_number != 0) {
      keys.end_requested = true;
      keys.end_status = EndStatus(signal_number);
    }
  }
  BeepForDropped();
  return input;
}

void SdlWindow::WaitOnConnection(int timeout_ms) {
  // Events that the last X calls read into the connection's queue are taken first: the wait is
  // for what has not arrived yet.
  SDL_PumpEvents();
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
  pollfd fds[2] = {{x11_connection_, POLLIN, 0}, {SignalPipe(), POLLIN, 0}};
  poll(fds, 2, timeout_ms);
}

bool SdlWindow::Handle(const SDL_Event& event, KeyBuffer& keys) {
  if (const int signal_number = signals_.SignalOf(event); signal_number != 0) {
    keys.end_requested = true;
    keys.end_status = EndStatus(signal_number);
    return true;
  }
  switch (event.type) {
    case SDL_QUIT:
      keys.end_requested = true;
      keys.end_status = 0;
      return true;
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      if (IsFullScreenToggle(key.sym, key.mod)) {
        if (event.key.repeat) return false;
        ToggleFullScreen();
        needs_repaint_ = true;
        return false;
      }
      repeat_is_held_ = event.key.repeat != 0;
      if (!repeat_is_held_) held_key_beeped_ = false;
      std::string text = PcKeyText(key.sym, key.mod);
      if (text.empty()) return false;
      const bool taken = keys.Push(std::move(text));
      NoteDropped(keys);
      return taken;
    }
    case SDL_TEXTINPUT: {
      // The text of the key down just before: a repeat when that was.
      bool any = false;
      for (std::string& key : PcKeysFromText(event.text.text)) any |= keys.Push(std::move(key));
      NoteDropped(keys);
      return any;
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
          needs_show_ = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          needs_repaint_ = true;
          break;
        default:
          break;
      }
      return false;
    default:
      return false;
  }
}

void SdlWindow::ToggleFullScreen() {
  if (own_full_screen_) {
    SDL_SetWindowSize(window_, own_full_screen_->w, own_full_screen_->h);
    SDL_SetWindowPosition(window_, own_full_screen_->x, own_full_screen_->y);
    own_full_screen_.reset();
    return;
  }
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) {
    SDL_SetWindowFullscreen(window_, 0);
    return;
  }
  if (DesktopDoesFullScreen(window_)) {
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  SDL_Rect display;
  if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &display) != 0) return;
  SDL_Rect before;
  SDL_GetWindowPosition(window_, &before.x, &before.y);
  SDL_GetWindowSize(window_, &before.w, &before.h);
  own_full_screen_ = before;
  SDL_SetWindowPosition(window_, display.x, display.y);
  SDL_SetWindowSize(window_, display.w, display.h);
  SDL_RaiseWindow(window_);
}

void SdlWindow::Wait(const ScreenState& screen, TimePoint deadline, KeyBuffer& keys) {
  if (!window_) {
    // Restored already: nothing to show or listen to; a wait for input could never end.
    if (deadline == kForever) {
      keys.end_requested = true;
    } else if (deadline > Now()) {
      std::this_thread::sleep_for(deadline - Now());
    }
    return;
  }
  for (;;) {
    TimePoint now = Now();
    Present(screen, now);

    if (HandlePending(keys) || keys.end_requested) return;
    if (needs_show_ || needs_repaint_) continue;

    now = Now();
    if (now >= deadline) return;
    TimePoint wake = deadline;
    if (screen.cursor_visible) wake = std::min(wake, NextBlink(blink_origin_, now));
    int timeout_ms = -1;
    if (wake != kForever) {
      // Rounded up: waking early would only mean waiting again.
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
      timeout_ms = int(std::min<long long>(ms, 1'000'000'000));
    }
    if (x11_connection_ >= 0) {
      WaitOnConnection(timeout_ms);
      continue;
    }
    if (!signals_.Threaded() && (timeout_ms < 0 || timeout_ms > kUnwatchedSignalCheckMs)) {
      timeout_ms = kUnwatchedSignalCheckMs;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout_ms) && Handle(event, keys)) {
      HandlePending(keys);
      Present(screen, Now());
      return;
    }
    BeepForDropped();
  }
}

// SDL video as the probe found it working, for the window to take over: starting it again would
// connect to the display twice more. Written on the probe's thread, read once it is joined.
bool probe_session_open = false;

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

}  // namespace

// How long the probe waits for a display to answer: one that accepts the connection and never
// answers would otherwise hold the start-up for ever.
constexpr std::chrono::seconds kDisplayProbeWait{2};

bool ProbeDisplay() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const bool offscreen = driver && std::string(driver) == "offscreen";
  if (!offscreen && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) return false;
  if (!StartVideo()) return false;
  // With an unreachable display SDL quietly falls back to a driver that shows nothing; a
  // pupil is better served by the terminal then.
  const char* chosen = SDL_GetCurrentVideoDriver();
  const std::string name = chosen ? chosen : "";
  const bool shows_nothing = name == "offscreen" || name == "dummy" || name.empty();
  const bool usable = offscreen || !shows_nothing;
  if (usable) {
    probe_session_open = true;
  } else {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  return usable;
}

// The probe on a thread of its own, given up on after the wait: the display is then as good as
// unusable, and the thread is left to end whenever the display answers, if ever. Without a
// thread to be had, the probe runs here, unbounded.
bool ProbeDisplayWithin(std::chrono::milliseconds wait) {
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
    return false;
  }
  lock.unlock();
  thread.join();
  return *probe->usable;
}

bool GraphicalDisplayAvailable() {
  static const bool available = ProbeDisplayWithin(kDisplayProbeWait);
  return available;
}

std::unique_ptr<Platform> OpenSdlWindow(std::unique_ptr<ToneOutput> tones) {
  if (!std::exchange(probe_session_open, false) && !StartVideo()) return nullptr;
  const int scale = WindowScale();
  SDL_Window* window =
      SDL_CreateWindow("Pila Trevok", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       kPictureWidth * scale, kPictureHeight * scale, SDL_WINDOW_RESIZABLE);
  if (!window || !SDL_GetWindowSurface(window)) {
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // The sound device's thread would post these and wake the wait with an X request of its own,
  // even while the window is being destroyed; the window has no use for them.
  SDL_EventState(SDL_AUDIODEVICEADDED, SDL_IGNORE);
  SDL_EventState(SDL_AUDIODEVICEREMOVED, SDL_IGNORE);
  SDL_SetWindowMinimumSize(window, kPictureWidth / 2, kPictureHeight / 2);
  SetIcon(window);
  SDL_StartTextInput();
  return std::make_unique<SdlWindow>(window, std::move(tones));
}
