// In-process costs of the window presenter: rasterising one 640 x 350 frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/window_raster.h"

namespace {

// A busy text screen: every cell a different glyph and colour pair.
std::unique_ptr<ScreenState> BusyTextScreen() {
  auto screen = std::make_unique<ScreenState>();
  screen->palette = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int i = 0; i < kRows * kColumns; ++i) {
    screen->cells[i] = Cell{std::uint8_t(i % 256), std::uint8_t((i * 7) % 128)};
  }
  screen->cursor_visible = true;
  return screen;
}

void BM_RasteriseTextFrame(benchmark::State& state) {
  const auto screen = BusyTextScreen();
  std::vector<std::uint32_t> frame(kFramePixels);
  for (auto _ : state) {
    RasteriseFrame(*screen, true, FrameSpan(frame.data(), kFramePixels));
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_RasteriseTextFrame)->Unit(benchmark::kMicrosecond);

void BM_RasteriseGraphicsFrame(benchmark::State& state) {
  auto screen = BusyTextScreen();
  screen->mode = ScreenMode::Graphics;
  for (int i = 0; i < kFramePixels; ++i) screen->pixels[i] = std::uint8_t(i % 16);
  std::vector<std::uint32_t> frame(kFramePixels);
  for (auto _ : state) {
    RasteriseFrame(*screen, false, FrameSpan(frame.data(), kFramePixels));
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_RasteriseGraphicsFrame)->Unit(benchmark::kMicrosecond);

void BM_RasteriseCursorBlink(benchmark::State& state) {
  const auto screen = BusyTextScreen();
  std::vector<std::uint32_t> frame(kFramePixels);
  bool lit = false;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        RasteriseCursorCell(*screen, lit = !lit, FrameSpan(frame.data(), kFramePixels)));
  }
}
BENCHMARK(BM_RasteriseCursorBlink);

}  // namespace
