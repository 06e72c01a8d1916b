// The browser presenter. The program's waits end in one asynchronous sleep (Asyncify) that a key
// or the wait's deadline wakes, so the tab does no work while the pupil thinks: no animation
// frames, only a timer for the deadline. The canvas is drawn only when the screen changed; the
// cursor's blink is the page's own timer swapping two prepared images of its cell, so a blink
// never wakes the program.
#include "platform/browser/browser.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/timing.h"
#include "platform/audio/audio_wave.h"
#include "platform/browser/browser_keys.h"
#include "platform/clock/local_time.h"
#include "platform/ega/ega_raster.h"

// clang-format off
EM_ASYNC_JS(void, ptrevok_sleep, (double timeout_ms), {
  await new Promise((resolve) => {
    const page = Module.ptrevokPage;
    const wake = () => { clearTimeout(page.timer); page.wake = null; resolve(); };
    page.wake = wake;
    if (timeout_ms >= 0) page.timer = setTimeout(wake, timeout_ms);
  });
});

EM_JS(void, ptrevok_wake, (), {
  const page = Module.ptrevokPage;
  if (page.wake) page.wake();
});

EM_JS(void, ptrevok_draw, (const void* rgba, int x, int y, int width, int height), {
  Module.ptrevokPage.draw(rgba, x, y, width, height);
});

EM_JS(void, ptrevok_presented, (double generation, const char* text, int lit, int settled), {
  Module.ptrevokPage.presented(generation, UTF8ToString(text), lit != 0, settled != 0);
});

EM_JS(void, ptrevok_cursor, (const void* lit, const void* dark, int x, int y, int width, int height,
                            int phase_ms), {
  Module.ptrevokPage.cursor(lit, dark, x, y, width, height, phase_ms);
});

EM_JS(void, ptrevok_cursor_off, (), {
  Module.ptrevokPage.cursorOff();
});

EM_JS(void, ptrevok_tone, (double freq_hz, double seconds), {
  Module.ptrevokPage.tone(freq_hz, seconds);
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

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  const BrowserKeyPress press = TranslateBrowserKey(
      event->key,
      {.ctrl = event->ctrlKey != 0, .shift = event->shiftKey != 0, .alt = event->altKey != 0},
      event->metaKey != 0);
  for (const std::string& key : press.keys) pending_keys.push_back(key);
  if (!press.keys.empty()) ptrevok_wake();
  return press.taken;
}

class Browser final : public BrowserPresenter {
 public:
  Browser() : frame_(kFramePixels), rgba_(kFramePixels) {}

  VideoAdapter Adapter() override { return {.ega_active = true, .ega_switch_setting = 9}; }

  TimePoint Now() override {
    return std::chrono::duration_cast<TimePoint>(
        std::chrono::duration<double, std::milli>(emscripten_get_now()));
  }

  WallTime LocalTime() override { return LocalWallTime(); }

  void Wait(const ScreenState& screen, TimePoint deadline, KeyBuffer& keys) override;

  void QueueTone(int freq_hz, int fast_timer_periods) override {
    const double seconds = double(fast_timer_periods) * kFastTimerDivisor / kPitClockHz;
    ptrevok_tone(freq_hz > 0 ? PitFrequency(freq_hz) : 0.0, seconds);
  }
  void Silence() override { ptrevok_silence(); }
  void Beep() override { QueueTone(kBeepHz, kBeepFastTimerPeriods); }
  // The last screen stays in the canvas.
  void Restore() override { ptrevok_silence(); }
  // A page has no standard error a pupil reads: the failure report stays until a key.
  bool PupilSeesStandardError() override { return false; }

  void StartRun() override {
    drawn_generation_.reset();
    pending_keys.clear();
    ptrevok_run_started();
  }

  void WaitForNewRun(const std::string& message) override {
    pending_keys.clear();
    ptrevok_cursor_off();  // the last screen stays as it is, and the tab goes quiet
    ptrevok_run_ended(message.c_str());
    while (pending_keys.empty()) ptrevok_sleep(-1);
    pending_keys.clear();
  }

 private:
  void Present(const ScreenState& screen, bool settled);
  void DrawFrame();
  void ToRgba(PixelRect area, std::vector<std::uint32_t>& out) const;
  void PrepareCursor(const ScreenState& screen);

  std::vector<std::uint32_t> frame_;
  std::vector<std::uint32_t> rgba_;        // the canvas's byte order: R, G, B, A
  std::vector<std::uint32_t> cursor_lit_;  // the cursor's cell, lit and dark, for the page
  std::vector<std::uint32_t> cursor_dark_;
  std::optional<std::uint64_t> drawn_generation_;
  bool drawn_settled_ = false;
};

std::uint32_t CanvasPixel(std::uint32_t rgb) {
  return 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

void Browser::DrawFrame() {
  std::transform(frame_.begin(), frame_.end(), rgba_.begin(), CanvasPixel);
  ptrevok_draw(rgba_.data(), 0, 0, kWidthPx, kHeightPx);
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
  const FrameSpan frame(frame_.data(), kFramePixels);
  ToRgba(RasteriseCursorCell(screen, false, frame), cursor_dark_);
  const PixelRect cell = RasteriseCursorCell(screen, true, frame);
  ToRgba(cell, cursor_lit_);
  ptrevok_cursor(cursor_lit_.data(), cursor_dark_.data(), cell.x_px, cell.y_px, cell.width_px,
                 cell.height_px, int(kCursorBlinkPhase.count()));
}

void Browser::Present(const ScreenState& screen, bool settled) {
  if (drawn_generation_ != screen.generation) {
    // Any change lights the cursor at once, so it never hides just after a keystroke.
    RasteriseFrame(screen, screen.cursor_visible, FrameSpan(frame_.data(), kFramePixels));
    drawn_generation_ = screen.generation;
    DrawFrame();
    if (screen.cursor_visible) {
      PrepareCursor(screen);
    } else {
      ptrevok_cursor_off();
    }
  } else if (settled == drawn_settled_) {
    return;
  }
  drawn_settled_ = settled;
  // What the canvas shows, as text, for the page's scripts.
  std::string text;
  for (int row = 1; row <= kRows; ++row) {
    std::string codes;
    for (int column = 1; column <= kColumns; ++column) {
      codes += static_cast<char>(screen.At(row, column).glyph);
    }
    text += Cp437ToUtf8(codes) + "\n";
  }
  ptrevok_presented(double(screen.generation), text.c_str(), screen.cursor_visible, settled);
}

void Browser::Wait(const ScreenState& screen, TimePoint deadline, KeyBuffer& keys) {
  const TimePoint start = Now();
  const bool settled = deadline == kForever || deadline - start >= kSettledWait;
  for (;;) {
    const TimePoint now = Now();
    Present(screen, settled);
    bool input = false;
    bool dropped = false;
    while (!pending_keys.empty()) {
      if (keys.Push(std::move(pending_keys.front()))) {
        input = true;
      } else {
        dropped = true;
      }
      pending_keys.pop_front();
    }
    if (dropped) Beep();  // the key buffer is full
    if (input || keys.end_requested) return;
    if (now >= deadline) return;
    // Rounded up: waking early would only mean waiting again.
    const double timeout_ms =
        deadline == kForever
            ? -1.0
            : std::ceil(std::chrono::duration<double, std::milli>(deadline - now).count());
    ptrevok_sleep(timeout_ms);
  }
}

}  // namespace

std::unique_ptr<BrowserPresenter> OpenBrowserPresenter() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, false, OnKeyDown);
  return std::make_unique<Browser>();
}
