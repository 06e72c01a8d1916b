// The browser presenter. The program's waits end in one asynchronous sleep (Asyncify) that a key
// or the page's clock reaching the wait's deadline wakes, so the tab does no work while the pupil
// thinks: no animation frames, only a timer for the deadline. The page's clock follows the audio
// clock while tones sound, so a tone's wait ends as the tone before it does. The canvas is painted
// only when the screen changed; the cursor's blink is the page's own timer swapping two prepared
// images of its cell, so a blink never wakes the program.
#include "platform/browser/browser.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/timing.h"
#include "platform/audio/audio_wave.h"
#include "platform/browser/browser_keys.h"
#include "platform/clock/local_time.h"
#include "platform/ega/ega_raster.h"
#include "platform/screen_text/screen_text.h"
#include "program/program_state.h"

// clang-format off
EM_JS(double, ptrevok_clock_ms, (), {
  return Module.ptrevokPage.clock();
});

// Until the page's clock reaches the deadline (never, when negative) or a key comes.
EM_ASYNC_JS(void, ptrevok_sleep_until, (double deadline_ms), {
  await Module.ptrevokPage.sleepUntil(deadline_ms);
});

EM_JS(void, ptrevok_wake, (), {
  Module.ptrevokPage.wakeProgram();
});

EM_JS(void, ptrevok_paint, (const void* rgba, int x, int y, int width, int height), {
  Module.ptrevokPage.paint(rgba, x, y, width, height);
});

// A null text: the screen's text is the one handed over last (only `settled` changed).
EM_JS(void, ptrevok_presented, (double generation, const char* text, int lit, int settled), {
  Module.ptrevokPage.presented(generation, text ? UTF8ToString(text) : null, lit != 0, settled != 0);
});

EM_JS(void, ptrevok_say, (const char* lines), {
  Module.ptrevokPage.say(UTF8ToString(lines));
});

EM_JS(void, ptrevok_cursor, (const void* lit, const void* dark, int x, int y, int width, int height,
                            int phase_ms), {
  Module.ptrevokPage.cursor(lit, dark, x, y, width, height, phase_ms);
});

EM_JS(void, ptrevok_cursor_off, (), {
  Module.ptrevokPage.cursorOff();
});

EM_JS(void, ptrevok_tone, (double freq_hz, double seconds, double start_delay_ms), {
  Module.ptrevokPage.tone(freq_hz, seconds, start_delay_ms);
});

EM_JS(void, ptrevok_beep, (double freq_hz, double seconds), {
  Module.ptrevokPage.beep(freq_hz, seconds);
});

EM_JS(void, ptrevok_silence, (), {
  Module.ptrevokPage.silence();
});

EM_JS(void, ptrevok_run_ended, (const char* message), {
  Module.ptrevokPage.runEnded(UTF8ToString(message));
});

EM_JS(void, ptrevok_run_started, (), {
  Module.ptrevokPage.runStarted();
});
// clang-format on

namespace {

// A wait at least this long shows a settled screen (a scripted pupil may read it).
constexpr std::chrono::milliseconds kSettledWait{500};

std::deque<std::string> pending_keys;

// A key as the page names it (KeyboardEvent.key), from the keyboard or the on-screen keys alike.
BrowserKeyPress PressKey(std::string_view name, PcModifiers modifiers, bool meta) {
  BrowserKeyPress press = TranslateBrowserKey(name, modifiers, meta);
  for (const std::string& key : press.keys) pending_keys.push_back(key);
  if (!press.keys.empty()) ptrevok_wake();
  return press;
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  return PressKey(event->key,
                  {.ctrl = event->ctrlKey != 0,
                   .shift = event->shiftKey != 0,
                   .alt = event->altKey != 0},
                  event->metaKey != 0)
      .taken;
}

double Milliseconds(TimePoint time) {
  return std::chrono::duration<double, std::milli>(time).count();
}

class Browser final : public BrowserPresenter {
 public:
  // Left unset: every pixel is drawn before it is read, and zeroing 1.8 MB first would hold up
  // the first frame.
  Browser() : frame_(new std::uint32_t[kFramePixels]), rgba_(new std::uint32_t[kFramePixels]) {}

  VideoAdapter Adapter() override { return {.ega_active = true, .ega_switch_setting = 9}; }

  // Rounded, not cut: a deadline handed to the page in milliseconds comes back as the same
  // nanosecond, so a clock that stands at the deadline reads it as reached.
  TimePoint Now() override {
    return std::chrono::round<TimePoint>(
        std::chrono::duration<double, std::milli>(ptrevok_clock_ms()));
  }

  WallTime LocalTime() override { return LocalWallTime(); }

  void Wait(const ScreenState& screen, TimePoint deadline, KeyBuffer& keys) override;

  void QueueTone(int freq_hz, int fast_timer_periods) override {
    // A fresh tone starts one fast-timer period after it is queued.
    ptrevok_tone(freq_hz > 0 ? PitFrequency(freq_hz) : 0.0, Seconds(fast_timer_periods),
                 1000 * Seconds(1));
  }
  void Silence() override { ptrevok_silence(); }
  // Sounds over the tones, and only when no other beep is still to sound.
  void Beep() override { ptrevok_beep(PitFrequency(kBeepHz), Seconds(kBeepFastTimerPeriods)); }
  void Restore() override { ptrevok_silence(); }
  // A page has no standard error a pupil reads: the failure report stays until a key.
  bool PupilSeesStandardError() override { return false; }

  void StartRun() override {
    drawn_generation_.reset();
    told_generation_.reset();
    said_generation_.reset();
    speech_.Forget();
    pending_keys.clear();
    ptrevok_run_started();
  }

  void WaitForNewRun(const ScreenState& last_screen, const std::string& message) override {
    Present(last_screen, true);
    ptrevok_cursor_off();  // the last screen stays as it is, and the tab goes quiet
    pending_keys.clear();
    ptrevok_run_ended(message.c_str());
    while (pending_keys.empty()) ptrevok_sleep_until(-1);
    pending_keys.clear();
  }

 private:
  static double Seconds(int fast_timer_periods) {
    return double(fast_timer_periods) * kFastTimerDivisor / kPitClockHz;
  }

  void Present(const ScreenState& screen, bool settled);
  void PaintCanvas();
  void ToRgba(PixelRect area, std::vector<std::uint32_t>& out) const;
  void PrepareCursor(const ScreenState& screen);
  void TellPage(const ScreenState& screen, bool settled);

  std::unique_ptr<std::uint32_t[]> frame_;
  std::unique_ptr<std::uint32_t[]> rgba_;  // the canvas's byte order: R, G, B, A
  std::vector<std::uint32_t> cursor_lit_;  // the cursor's cell, lit and dark, for the page
  std::vector<std::uint32_t> cursor_dark_;
  std::optional<std::uint64_t> drawn_generation_;
  std::optional<std::uint64_t> told_generation_;
  std::optional<std::uint64_t> said_generation_;
  bool told_settled_ = false;
  ScreenSpeech speech_;
};

std::uint32_t CanvasPixel(std::uint32_t rgb) {
  return 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

void Browser::PaintCanvas() {
  std::transform(frame_.get(), frame_.get() + kFramePixels, rgba_.get(), CanvasPixel);
  ptrevok_paint(rgba_.get(), 0, 0, kWidthPx, kHeightPx);
}

// The area's pixels, row after row, in the canvas's byte order.
void Browser::ToRgba(PixelRect area, std::vector<std::uint32_t>& out) const {
  out.clear();
  for (int y = area.y_px; y < area.y_px + area.height_px; ++y) {
    for (int x = area.x_px; x < area.x_px + area.width_px; ++x) {
      out.push_back(CanvasPixel(frame_[std::size_t(y) * kWidthPx + x]));
    }
  }
}

// Hands the page both looks of the cursor's cell; the frame is left lit, as it was drawn.
void Browser::PrepareCursor(const ScreenState& screen) {
  const FrameSpan frame(frame_.get(), kFramePixels);
  ToRgba(RasteriseCursorCell(screen, false, frame), cursor_dark_);
  const PixelRect cell = RasteriseCursorCell(screen, true, frame);
  ToRgba(cell, cursor_lit_);
  ptrevok_cursor(cursor_lit_.data(), cursor_dark_.data(), cell.x_px, cell.y_px, cell.width_px,
                 cell.height_px, int(kCursorBlinkPhase.count()));
}

void Browser::Present(const ScreenState& screen, bool settled) {
  if (drawn_generation_ != screen.generation) {
    // Any change lights the cursor at once, so it never hides just after a keystroke.
    RasteriseFrame(screen, screen.cursor_visible, FrameSpan(frame_.get(), kFramePixels));
    drawn_generation_ = screen.generation;
    PaintCanvas();
    if (screen.cursor_visible) {
      PrepareCursor(screen);
    } else {
      ptrevok_cursor_off();
    }
  }
  TellPage(screen, settled);
}

// What the canvas shows, as text for the page's tests, and, once the program settles on a
// screen, what of it is new in words for the live region.
void Browser::TellPage(const ScreenState& screen, bool settled) {
  if (told_generation_ != screen.generation) {
    told_generation_ = screen.generation;
    told_settled_ = settled;
    ptrevok_presented(double(screen.generation), ScreenText(screen).c_str(), screen.cursor_visible,
                      settled);
  } else if (told_settled_ != settled) {
    // The same screen, now settled or no longer: its text is not made again (a tune's waits
    // would otherwise make it twice a tune).
    told_settled_ = settled;
    ptrevok_presented(double(screen.generation), nullptr, screen.cursor_visible, settled);
  }
  if (settled && said_generation_ != screen.generation) {
    said_generation_ = screen.generation;
    std::string lines;
    speech_.ColumnAnswers(EntryStyle == 2);
    for (const std::string& line : speech_.Follow(screen)) lines += line + "\n";
    if (!lines.empty()) ptrevok_say(lines.c_str());
  }
}

void Browser::Wait(const ScreenState& screen, TimePoint deadline, KeyBuffer& keys) {
  const bool settled = deadline == kForever || deadline - Now() >= kSettledWait;
  for (;;) {
    Present(screen, settled);
    bool input = false;
    while (!pending_keys.empty()) {
      std::string key = std::move(pending_keys.front());
      pending_keys.pop_front();
      speech_.Typed(key);
      input |= keys.Push(std::move(key));
    }
    if (keys.TakeDropped()) Beep();  // one beep for the keys that came at once
    if (input || keys.end_requested) return;
    if (Now() >= deadline) return;
    ptrevok_sleep_until(deadline == kForever ? -1.0 : Milliseconds(deadline));
  }
}

}  // namespace

// An on-screen key of the page, by the name a keyboard event gives that key.
extern "C" EMSCRIPTEN_KEEPALIVE void ptrevok_press_key(const char* name) {
  PressKey(name, {}, false);
}

std::unique_ptr<BrowserPresenter> OpenBrowserPresenter() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, false, OnKeyDown);
  return std::make_unique<Browser>();
}
