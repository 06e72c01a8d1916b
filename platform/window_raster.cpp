// Rasterising the console's screen state into the window's RGB frame.
#include "platform/window_raster.h"

#include <algorithm>
#include <array>

#include "console/font.h"

namespace {

using Rgb16 = std::array<std::uint32_t, 16>;

// Resolves the palette once per paint, so the pixel loops only index a table of sixteen ready
// colours.
Rgb16 PaletteRgb(const ScreenState& screen) {
  Rgb16 rgb{};
  for (int colour = 0; colour < 16; ++colour) rgb[colour] = ColourValueRgb(screen.palette[colour]);
  return rgb;
}

// Rows and columns count from 1. Row 2, column 3 starts one cell height of full frame lines down
// and two cell widths in.
std::uint32_t* CellOrigin(FrameSpan frame, int row, int column) {
  return frame.data() + (row - 1) * kCellHeightPx * kWidthPx + (column - 1) * kCellWidthPx;
}

void PaintTextCell(const ScreenState& screen, const Rgb16& rgb, int row, int column,
                   FrameSpan frame) {
  const Cell& cell = screen.At(row, column);
  const std::uint32_t ink = rgb[cell.attribute & 0x0F];
  // The mask drops the attribute's top bit, so 0x1E and 0x9E both give ink 14 on paper 1.
  const std::uint32_t paper = rgb[(cell.attribute >> 4) & 0x07];
  const std::uint8_t* glyph = GlyphRows(cell.glyph);
  std::uint32_t* line = CellOrigin(frame, row, column);
  for (int y = 0; y < kCellHeightPx; ++y, line += kWidthPx) {
    const unsigned bits = glyph[y];
    // The glyph's highest bit is the leftmost pixel.
    for (int x = 0; x < kCellWidthPx; ++x) line[x] = (bits & (0x80u >> x)) ? ink : paper;
  }
}

void PaintGraphicsCell(const ScreenState& screen, const Rgb16& rgb, int row, int column,
                       FrameSpan frame) {
  const int x0 = (column - 1) * kCellWidthPx;
  const int y0 = (row - 1) * kCellHeightPx;
  std::uint32_t* line = CellOrigin(frame, row, column);
  for (int y = 0; y < kCellHeightPx; ++y, line += kWidthPx) {
    for (int x = 0; x < kCellWidthPx; ++x) line[x] = rgb[screen.Pixel(x0 + x, y0 + y) & 0x0F];
  }
}

// The pending-wrap cursor (column 81) is shown in column 80, where the last character went.
int CursorColumn(const ScreenState& screen) {
  // The clamp also keeps CellOrigin and screen.At inside the screen for a column below 1.
  return std::clamp(screen.cursor_column, 1, kColumns);
}
int CursorRow(const ScreenState& screen) {
  return std::clamp(screen.cursor_row, 1, kRows);
}

// An underline on the cell's two bottom rows, or the lower half of the cell while inserting, in
// the cell's foreground colour as the hardware cursor shows it.
void PaintCursor(const ScreenState& screen, const Rgb16& rgb, FrameSpan frame) {
  const int row = CursorRow(screen);
  const int column = CursorColumn(screen);
  const std::uint32_t ink = rgb[screen.At(row, column).attribute & 0x0F];
  const int first = screen.cursor_insert ? kCellHeightPx / 2 : kCellHeightPx - 2;
  std::uint32_t* line = CellOrigin(frame, row, column) + first * kWidthPx;
  for (int y = first; y < kCellHeightPx; ++y, line += kWidthPx) {
    std::fill(line, line + kCellWidthPx, ink);
  }
}

}  // namespace

std::uint32_t ColourValueRgb(std::uint8_t colour_value) {
  // Each channel adds 0xAA for one bit and 0x55 for another, at most 0xFF, so no channel carries
  // into the next. Value 20 sets bits 2 and 4: red 0xAA, green 0x55, blue 0, giving 0xAA5500.
  auto level = [colour_value](int two_thirds_bit, int one_third_bit) -> std::uint32_t {
    return ((colour_value >> two_thirds_bit) & 1) * 0xAA +
           ((colour_value >> one_third_bit) & 1) * 0x55;
  };
  return level(2, 5) << 16 | level(1, 4) << 8 | level(0, 3);
}

// Even phases counted from the origin are lit, odd ones dark. At 2.5 phases the quotient is 2, so
// the cursor shows; before the origin it is lit too.
bool CursorLit(TimePoint origin, TimePoint now) {
  return now < origin || ((now - origin) / kCursorBlinkPhase) % 2 == 0;
}

// Gives the next change strictly after now: exactly one phase past the origin yields two phases.
// Before the origin the cursor is already lit and stays so through the first phase, so the first
// change is at that phase's end.
TimePoint NextBlink(TimePoint origin, TimePoint now) {
  if (now < origin) return origin + kCursorBlinkPhase;
  return origin + ((now - origin) / kCursorBlinkPhase + 1) * kCursorBlinkPhase;
}

void RasteriseFrame(const ScreenState& screen, bool cursor_lit, FrameSpan frame) {
  const Rgb16 rgb = PaletteRgb(screen);
  if (screen.mode == ScreenMode::Text) {
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        PaintTextCell(screen, rgb, row, column, frame);
      }
    }
  } else {
    for (int i = 0; i < kFramePixels; ++i) frame[i] = rgb[screen.pixels[i] & 0x0F];
  }
  // The cursor goes on last, as the cells would paint over it.
  if (screen.cursor_visible && cursor_lit) PaintCursor(screen, rgb, frame);
}

// Repaints the cell under the cursor first, which is what erases a cursor that has gone dark, and
// returns the rectangle that changed. A cursor that has moved stays painted in its old cell, so a
// move needs RasteriseFrame.
PixelRect RasteriseCursorCell(const ScreenState& screen, bool cursor_lit, FrameSpan frame) {
  const Rgb16 rgb = PaletteRgb(screen);
  const int row = CursorRow(screen);
  const int column = CursorColumn(screen);
  if (screen.mode == ScreenMode::Text) {
    PaintTextCell(screen, rgb, row, column, frame);
  } else {
    PaintGraphicsCell(screen, rgb, row, column, frame);
  }
  if (screen.cursor_visible && cursor_lit) PaintCursor(screen, rgb, frame);
  return {(column - 1) * kCellWidthPx, (row - 1) * kCellHeightPx, kCellWidthPx, kCellHeightPx};
}
