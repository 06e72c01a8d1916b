// Straight lines on the graphics surface, clipped to its 640 x 350 pixels.
#include "console/graphics.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "console/platform.h"
#include "console/screen.h"

namespace {

// Point coordinates are 16-bit on the console; larger ones are an illegal argument.
constexpr int kMinCoordinate = -32768;
constexpr int kMaxCoordinate = 32767;

bool InCoordinateRange(int value) {
  return value >= kMinCoordinate && value <= kMaxCoordinate;
}

std::int64_t FloorDivide(std::int64_t numerator, std::int64_t denominator) {
  std::int64_t quotient = numerator / denominator;
  if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --quotient;
  return quotient;
}

void PlotClipped(int x, int y, int colour) {
  if (x < 0 || x >= kWidthPx || y < 0 || y >= kHeightPx) return;
  SetPixel(x, y, colour);
}

}  // namespace

void DrawLine(int x1, int y1, int x2, int y2, int colour) {
  if (CurrentMode() != ScreenMode::Graphics) FailIllegalCall();
  if (colour == -1) colour = ForegroundColour();
  if (colour < 0 || colour > 15) FailIllegalCall();
  if (!InCoordinateRange(x1) || !InCoordinateRange(y1) || !InCoordinateRange(x2) ||
      !InCoordinateRange(y2)) {
    FailIllegalCall();
  }

  if (y1 == y2) {
    if (y1 < 0 || y1 >= kHeightPx) return;
    const int from = std::max(std::min(x1, x2), 0);
    const int to = std::min(std::max(x1, x2), kWidthPx - 1);
    for (int x = from; x <= to; ++x) SetPixel(x, y1, colour);
    return;
  }
  if (x1 == x2) {
    if (x1 < 0 || x1 >= kWidthPx) return;
    const int from = std::max(std::min(y1, y2), 0);
    const int to = std::min(std::max(y1, y2), kHeightPx - 1);
    for (int y = from; y <= to; ++y) SetPixel(x1, y, colour);
    return;
  }

  // One pixel per step along the longer axis, the other coordinate rounded to the nearest
  // pixel. Always walking the longer axis upwards makes the pixels independent of the order of
  // the points.
  const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
  int major1 = steep ? y1 : x1;
  int minor1 = steep ? x1 : y1;
  int major2 = steep ? y2 : x2;
  int minor2 = steep ? x2 : y2;
  if (major1 > major2) {
    std::swap(major1, major2);
    std::swap(minor1, minor2);
  }
  const std::int64_t major_span = major2 - major1;
  const std::int64_t minor_span = minor2 - minor1;
  // Only steps whose major coordinate lies on the surface can draw anything.
  const std::int64_t major_limit = steep ? kHeightPx : kWidthPx;
  const std::int64_t first = std::max<std::int64_t>(0, -major1);
  const std::int64_t last = std::min<std::int64_t>(major_span, major_limit - 1 - major1);
  for (std::int64_t i = first; i <= last; ++i) {
    const auto major = static_cast<int>(major1 + i);
    const auto minor =
        static_cast<int>(minor1 + FloorDivide(2 * i * minor_span + major_span, 2 * major_span));
    if (steep) {
      PlotClipped(minor, major, colour);
    } else {
      PlotClipped(major, minor, colour);
    }
  }
}
