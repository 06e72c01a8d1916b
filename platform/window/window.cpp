// The window presenter: the console's 640 x 350 EGA picture in an SDL2 window shown at 4:3, keys
// as PC key texts, tones through the sound output. It draws only when the screen changed or the
// cursor blinks (then only the cursor's cell), and otherwise sleeps in its wait. The picture is
// scaled into the window's own surface: no GPU context, which on a software-rendered desktop
// would cost more than the whole program.
#include "platform/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/clock/host_clocks.h"
#include "platform/ega/ega_raster.h"
#include "platform/signals/signals.h"
#include "platform/window/window_icon.h"
#include "platform/window/window_keys.h"
#include "platform/window/window_probe.h"
#include "platform/window/window_speech.h"
#include "platform/window/window_wait.h"
#include "platform/window/window_x11.h"

namespace {

// EGA pixels are taller than wide: the 640 x 350 frame fills a 4:3 picture.
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;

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

// The wait's timeout until `wake` (-1: none), rounded up: waking early would only mean waiting
// again.
int TimeoutMs(TimePoint wake, TimePoint now) {
  if (wake == kForever) return -1;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
  return int(std::min<long long>(ms, 1'000'000'000));
}

class SdlWindow final : public HostClockPlatform {
 public:
  SdlWindow(SDL_Window* window, std::unique_ptr<ToneOutput> tones, bool (*column_answers)())
      : window_(window),
        tones_(std::move(tones)),
        frame_(kFramePixels),
        wait_(MakeWindowWait(window)),
        speech_(WindowSpeech::Open(column_answers)) {
    NoteLostDisplay(window);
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

  void Restore() override;

 private:
  // What a change of the screen asks to be drawn: the whole frame, the cursor's cell, or none.
  struct Changed {
    bool whole = false;
    std::optional<PixelRect> cell;
  };
  // The frame brought up to the screen: rasterised again when the screen changed, the cursor's
  // cell when only its blink did. The one place the window learns of a new screen, so whatever
  // else follows the screen (a voice, say) is told from here.
  // `settled`: the program waits on it long enough for the pupil to read.
  Changed TakeScreen(const ScreenState& screen, TimePoint now, bool settled);
  void Present(const ScreenState& screen, TimePoint now, bool settled);
  // Draws the change on the locked surface; returns the window area to update (the whole
  // window when it is empty).
  std::optional<SDL_Rect> DrawChange(SDL_Surface* surface, Changed change);
  // Draws the frame's `area` on the window surface; returns the window pixels drawn.
  PixelRect Draw(SDL_Surface* surface, PixelRect area);
  // Returns true when the event brought input for the program.
  bool Handle(const SDL_Event& event, KeyBuffer& keys);
  bool HandleKeyDown(const SDL_KeyboardEvent& key, KeyBuffer& keys);
  // A key for the program, told to the voice too; true when the buffer took it.
  bool Give(std::string key, KeyBuffer& keys);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void NoteDropped(KeyBuffer& keys);
  void BeepForDropped();
  // Handles the events SDL holds, the signals that came through the pipe and the display's
  // loss; true when they brought input.
  bool HandlePending(KeyBuffer& keys);
  // F11 and Alt+Enter: the desktop's full screen where it has one, else the window itself made
  // as large as its display and put back afterwards.
  void ToggleFullScreen();
  void FillDisplay();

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
  bool display_lost_ = false;
  std::unique_ptr<WindowWait> wait_;
  std::unique_ptr<WindowSpeech> speech_;  // null: no screen reader runs, or no speech
};

void SdlWindow::Restore() {
  if (!window_) return;
  wait_->Stop();
  // The sound goes first: its thread, opening or closing the device, must not touch SDL while
  // the window is torn down. A sound system that holds it past the wait leaves SDL as it is
  // but for the window; the process's end closes the rest.
  const bool sound_closed = tones_.Close();
  // A display that has gone takes its windows with it; closing SDL's other connection to it
  // would meet the loss again, where Xlib's own ending stands.
  if (!display_lost_) {
    SDL_DestroyWindow(window_);
    if (sound_closed) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  window_ = nullptr;
  speech_.reset();
}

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

SdlWindow::Changed SdlWindow::TakeScreen(const ScreenState& screen, TimePoint now, bool settled) {
  if (speech_) speech_->Show(screen, settled);
  const FrameSpan frame(frame_.data(), kFramePixels);
  if (drawn_generation_ != screen.generation) {
    // Any change lights the cursor at once, so it never hides just after a keystroke.
    blink_origin_ = now;
    drawn_lit_ = screen.cursor_visible;
    RasteriseFrame(screen, drawn_lit_, frame);
    drawn_generation_ = screen.generation;
    return {.whole = true, .cell = std::nullopt};
  }
  if (const bool lit = screen.cursor_visible && CursorLit(blink_origin_, now); lit != drawn_lit_) {
    drawn_lit_ = lit;
    return {.whole = false, .cell = RasteriseCursorCell(screen, lit, frame)};
  }
  return {};
}

std::optional<SDL_Rect> SdlWindow::DrawChange(SDL_Surface* surface, Changed change) {
  if (change.whole) {
    if (surface->w != layout_.window_width_px || surface->h != layout_.window_height_px) {
      layout_ = LayOutPicture(surface->w, surface->h);
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    Draw(surface, {0, 0, kWidthPx, kHeightPx});
    return std::nullopt;
  }
  const PixelRect drawn = Draw(surface, *change.cell);
  return SDL_Rect{drawn.x_px, drawn.y_px, drawn.width_px, drawn.height_px};
}

void SdlWindow::Present(const ScreenState& screen, TimePoint now, bool settled) {
  // Taken at once, so that a surface that cannot be drawn now never makes the wait spin; the
  // next resize or exposure asks again.
  const bool repaint = std::exchange(needs_repaint_, false);
  const bool show = std::exchange(needs_show_, false);
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  Changed change = TakeScreen(screen, now, settled);
  change.whole |= repaint || surface != drawn_surface_ || surface->w != layout_.window_width_px ||
                  surface->h != layout_.window_height_px;
  if (!change.whole && !change.cell) {
    if (show) SDL_UpdateWindowSurface(window_);
    return;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    drawn_surface_ = nullptr;  // draw it all when it can be locked again
    return;
  }
  const std::optional<SDL_Rect> area = DrawChange(surface, change);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (!area) {
    SDL_UpdateWindowSurface(window_);
  } else if (area->w > 0) {
    SDL_UpdateWindowSurfaceRects(window_, &*area, 1);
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
  if (!keys.end_requested) {
    if (const int signal_number = wait_->TakeEndSignal(); signal_number != 0) {
      keys.end_requested = true;
      keys.end_status = EndStatus(signal_number);
    }
  }
  if (std::string lost = LostDisplay(); !lost.empty() && !keys.end_requested) {
    display_lost_ = true;
    keys.end_requested = true;
    keys.end_status = 1;
    keys.end_message = std::move(lost);
  }
  BeepForDropped();
  return input;
}

bool SdlWindow::Handle(const SDL_Event& event, KeyBuffer& keys) {
  if (const int signal_number = wait_->SignalOf(event); signal_number != 0) {
    keys.end_requested = true;
    keys.end_status = EndStatus(signal_number);
    return true;
  }
  switch (event.type) {
    case SDL_QUIT:
      keys.end_requested = true;
      keys.end_status = 0;
      return true;
    case SDL_KEYDOWN:
      return HandleKeyDown(event.key, keys);
    case SDL_TEXTINPUT: {
      // The text of the key down just before: a repeat when that was.
      bool any = false;
      for (std::string& key : PcKeysFromText(event.text.text)) any |= Give(std::move(key), keys);
      NoteDropped(keys);
      return any;
    }
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      return false;
    default:
      return false;
  }
}

bool SdlWindow::HandleKeyDown(const SDL_KeyboardEvent& key, KeyBuffer& keys) {
  if (IsFullScreenToggle(key.keysym.sym, key.keysym.mod)) {
    // A held toggle key repeats; the window changes once for it.
    if (key.repeat) return false;
    ToggleFullScreen();
    needs_repaint_ = true;
    return false;
  }
  repeat_is_held_ = key.repeat != 0;
  if (!repeat_is_held_) held_key_beeped_ = false;
  std::string text = PcKeyText(key.keysym.sym, key.keysym.mod);
  if (text.empty()) return false;
  const bool taken = Give(std::move(text), keys);
  NoteDropped(keys);
  return taken;
}

bool SdlWindow::Give(std::string key, KeyBuffer& keys) {
  if (speech_) speech_->Typed(key);
  return keys.Push(std::move(key));
}

void SdlWindow::HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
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
}

void SdlWindow::ToggleFullScreen() {
  if (own_full_screen_) {
    SDL_SetWindowSize(window_, own_full_screen_->w, own_full_screen_->h);
    SDL_SetWindowPosition(window_, own_full_screen_->x, own_full_screen_->y);
    own_full_screen_.reset();
  } else if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) {
    SDL_SetWindowFullscreen(window_, 0);
  } else if (DesktopDoesFullScreen(window_)) {
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    FillDisplay();
  }
}

void SdlWindow::FillDisplay() {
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
  // Compared as points, not as a difference: a deadline long past (the oldest time point) less
  // now would overflow.
  const bool settled = deadline == kForever || deadline >= Now() + kSpeechSettledWait;
  for (;;) {
    Present(screen, Now(), settled);
    if (HandlePending(keys) || keys.end_requested) return;
    // An exposure or a resize that came meanwhile is shown before any wait.
    if (needs_show_ || needs_repaint_) continue;
    const TimePoint now = Now();
    if (now >= deadline) return;
    TimePoint wake = deadline;
    if (screen.cursor_visible) wake = std::min(wake, NextBlink(blink_origin_, now));
    wait_->Block(TimeoutMs(wake, now));
  }
}

}  // namespace

std::unique_ptr<Platform> OpenSdlWindow(std::unique_ptr<ToneOutput> tones,
                                        bool (*column_answers)()) {
  if (!StartVideoForWindow()) return nullptr;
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
  return std::make_unique<SdlWindow>(window, std::move(tones), column_answers);
}
