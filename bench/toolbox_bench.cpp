// Costs of the window and line routines on their own: a window opened and closed, a zoom with its
// steps, and the rules of the results table drawn on the graphics surface.
#include <benchmark/benchmark.h>

#include "console/graphics.h"
#include "console/power_on.h"
#include "console/screen.h"
#include "console/toolbox.h"

namespace {

// A platform whose waits return at once, so only the console's own work is measured.
class ImmediatePlatform : public Platform {
 public:
  VideoAdapter Adapter() override { return {}; }
  TimePoint Now() override { return now_; }
  WallTime LocalTime() override { return {}; }
  void Wait(const ScreenState&, TimePoint deadline, KeyBuffer&) override {
    if (deadline != kForever && deadline > now_) now_ = deadline;
  }
  void QueueTone(int, int) override {}
  void Silence() override {}
  void Beep() override {}
  void Restore() override {}

 private:
  TimePoint now_{};
};

void BM_OpenAndCloseTitleWindow(benchmark::State& state) {
  ImmediatePlatform platform;
  AttachPlatform(platform);
  const int explode = static_cast<int>(state.range(0));
  for (auto _ : state) {
    OpenWindow(
        {.top = 6, .left = 20, .height = 7, .width = 40},
        {.attribute = 15, .style = kDoubleLineFrame, .shadow = kShadowRight, .explode = explode});
    CloseWindow();
  }
  benchmark::DoNotOptimize(CurrentScreen().generation);
}
BENCHMARK(BM_OpenAndCloseTitleWindow)->Arg(0)->Arg(1);

void BM_DrawTableRules(benchmark::State& state) {
  ImmediatePlatform platform;
  AttachPlatform(platform);
  SetScreenMode(ScreenMode::Graphics);
  for (auto _ : state) {
    for (int y = 42; y <= 294; y += 42) DrawLine(48, y, 600, y);
    for (int x = 48; x <= 600; x += 92) DrawLine(x, 42, x, 294);
  }
  benchmark::DoNotOptimize(CurrentScreen().generation);
}
BENCHMARK(BM_DrawTableRules);

void BM_DrawDiagonal(benchmark::State& state) {
  ImmediatePlatform platform;
  AttachPlatform(platform);
  SetScreenMode(ScreenMode::Graphics);
  for (auto _ : state) DrawLine(0, 0, 639, 349);
  benchmark::DoNotOptimize(CurrentScreen().generation);
}
BENCHMARK(BM_DrawDiagonal);

}  // namespace
