// In-process costs of the window presenter: rasterising one 640 x 350 frame, and scaling it
// into the window's pixels.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/ega/ega_raster.h"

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

// The whole frame into a window of the given size (a change of screen); a blink scales one cell.
void BM_ScaleFrameToWindow(benchmark::State& state) {
  const int width = int(state.range(0));
  const int height = int(state.range(1));
  std::vector<std::uint32_t> frame(kFramePixels, 0x0000AA);
  const PictureLayout layout = LayOutPicture(width, height);
  std::vector<std::uint32_t> window(std::size_t(width) * height);
  for (auto _ : state) {
    ScaleArea(std::span<const std::uint32_t, kFramePixels>(frame.data(), kFramePixels),
              {0, 0, kWidthPx, kHeightPx}, layout, window.data(), width);
    benchmark::DoNotOptimize(window.data());
  }
}
BENCHMARK(BM_ScaleFrameToWindow)
    ->Args({1280, 960})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
