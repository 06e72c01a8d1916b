// The console's EGA picture, shared by the window and the page: the 640 x 350 frame in RGB, made
// from the screen state alone so that it can be checked without a display, and the window's
// scaling of it to a 4:3 picture.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "console/platform.h"

inline constexpr int kFramePixels = kWidthPx * kHeightPx;
// 0x00RRGGBB a pixel, rows from the top, 640 pixels a row.
using FrameSpan = std::span<std::uint32_t, kFramePixels>;

// The cursor blinks with phases of this length, lit first, counted from `origin` (the last
// change of the screen, so the cursor shows at once after a keystroke).
inline constexpr std::chrono::milliseconds kCursorBlinkPhase{266};
bool CursorLit(TimePoint origin, TimePoint now);
TimePoint NextBlink(TimePoint origin, TimePoint now);  // the first phase change after `now`

// A colour value r g b R G B (bit 5 down to bit 0): R, G and B add two thirds of full intensity,
// r, g and b one third.
std::uint32_t ColourValueRgb(std::uint8_t colour_value);

struct PixelRect {
  int x_px = 0;
  int y_px = 0;
  int width_px = 0;
  int height_px = 0;
};

// The whole frame. Text cells show their glyphs in their attribute's colours (the blink bit
// plays no part), the graphics surface its pixels; every colour number goes through the palette.
// The cursor is drawn when the screen shows it and `cursor_lit` says the blink phase is on.
void RasteriseFrame(const ScreenState& screen, bool cursor_lit, FrameSpan frame);

// Repaints only the cell under the cursor, for a blink; returns the repainted area.
PixelRect RasteriseCursorCell(const ScreenState& screen, bool cursor_lit, FrameSpan frame);

// Where the frame's 4:3 picture lies in a window of the given size (centred, as large as fits)
// and which frame pixel each of its pixels shows: the nearest, so pixels stay sharp.
struct PictureLayout {
  int window_width_px = 0;
  int window_height_px = 0;
  PixelRect picture;
  std::vector<int> source_x;  // for each column of the picture
  std::vector<int> source_y;  // for each row of the picture
};
PictureLayout LayOutPicture(int window_width_px, int window_height_px);

// Scales the frame pixels of `area` into the window's pixels (`pitch_px` pixels a row) and
// returns the window pixels written; repeated rows are copied rather than made again.
PixelRect ScaleArea(std::span<const std::uint32_t, kFramePixels> frame, PixelRect area,
                    const PictureLayout& layout, std::uint32_t* window, int pitch_px);
