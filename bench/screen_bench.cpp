// In-process costs of the console's write operations.
#include <benchmark/benchmark.h>

#include "console/power_on.h"
#include "console/screen.h"
#include "tests/support/headless.h"

namespace {

// Times three kinds of console output against the console's global screen, with a new headless
// platform attached before each timed loop so that set-up is not counted.
void BM_WriteLineScrolling(benchmark::State& state) {
  HeadlessPlatform platform;
  AttachPlatform(platform);
  const std::string text(79, '\xB2');
  for (auto _ : state) {
    WriteLine(text);  // on row 24 every line scrolls the text window
    benchmark::DoNotOptimize(CurrentScreen().generation);
  }
}
BENCHMARK(BM_WriteLineScrolling);

void BM_WriteNumber(benchmark::State& state) {
  HeadlessPlatform platform;
  AttachPlatform(platform);
  float value = 0.1f;
  for (auto _ : state) {
    // Going back to the same position keeps the numbers from running down the screen, so no
    // scrolling enters the timing.
    MoveCursor(10, 1);
    WriteNumber(value);
    value += 1.25f;
  }
}
BENCHMARK(BM_WriteNumber);

void BM_ShadedBackdrop(benchmark::State& state) {
  HeadlessPlatform platform;
  AttachPlatform(platform);
  const std::string shade(79, '\xB2');
  for (auto _ : state) {
    ClearScreen();
    // 23 lines from a cleared screen stop short of row 24, where scrolling would start.
    for (int row = 0; row < 23; ++row) WriteLine(shade);
  }
}
BENCHMARK(BM_ShadedBackdrop);

}  // namespace
