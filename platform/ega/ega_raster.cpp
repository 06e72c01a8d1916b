// Rasterising the console's screen state into the RGB frame that the window and the page show.
#include "platform/ega/ega_raster.h"

#include <algorithm>
#include <array>

#include "console/font.h"

namespace {

using Rgb16 = std::array<std::uint32_t, 16>;

// Resolves the 16 palette entries once for each painting call, so the pixel loops only index a
// table; callers mask their colour numbers to 0 to 15 to stay inside it.
Rgb16 PaletteRgb(const ScreenState& screen) {
  Rgb16 rgb{};
  for (int colour = 0; colour < 16; ++colour) rgb[colour] = ColourValueRgb(screen.palette[colour]);
  return rgb;
}

// Rows and columns count from 1, so with cells of 8 by 14 pixels row 2, column 3 starts at pixel
// 14 * 640 + 16 = 8976.
std::uint32_t* CellOrigin(FrameSpan frame, int row, int column) {
  return frame.data() + (row - 1) * kCellHeightPx * kWidthPx + (column - 1) * kCellWidthPx;
}

void PaintTextCell(const ScreenState& screen, const Rgb16& rgb, int row, int column,
                   FrameSpan frame) {
  const Cell& cell = screen.At(row, column);
  const std::uint32_t ink = rgb[cell.attribute & 0x0F];
  // Three bits only, leaving out the blink bit: attribute 0x9F gives paper 1 and ink 15.
  const std::uint32_t paper = rgb[(cell.attribute >> 4) & 0x07];
  const std::uint8_t* glyph = GlyphRows(cell.glyph);
  std::uint32_t* line = CellOrigin(frame, row, column);
  for (int y = 0; y < kCellHeightPx; ++y, line += kWidthPx) {
    const unsigned bits = glyph[y];
    // Bit 7 is the leftmost pixel, so a glyph row of 0xC0 inks the first two.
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
  // The clamp also keeps CellOrigin within the frame, whatever position the screen state holds.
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
  // In a cell 14 rows high the cursor starts at row 7 while inserting and at row 12 otherwise.
  const int first = screen.cursor_insert ? kCellHeightPx / 2 : kCellHeightPx - 2;
  std::uint32_t* line = CellOrigin(frame, row, column) + first * kWidthPx;
  for (int y = first; y < kCellHeightPx; ++y, line += kWidthPx) {
    std::fill(line, line + kCellWidthPx, ink);
  }
}

}  // namespace

std::uint32_t ColourValueRgb(std::uint8_t colour_value) {
  auto level = [colour_value](int two_thirds_bit, int one_third_bit) -> std::uint32_t {
    // The two parts add up to 0xFF at most, so no channel spills into its neighbour. Colour value
    // 0x14 has bits 4 and 2 set, which gives 0xAA5500.
    return ((colour_value >> two_thirds_bit) & 1) * 0xAA +
           ((colour_value >> one_third_bit) & 1) * 0x55;
  };
  return level(2, 5) << 16 | level(1, 4) << 8 | level(0, 3);
}

bool CursorLit(TimePoint origin, TimePoint now) {
  // Even phases are lit: 300 ms after the origin is phase 1, dark, and 532 ms is phase 2, lit
  // again.
  return now < origin || ((now - origin) / kCursorBlinkPhase) % 2 == 0;
}

TimePoint NextBlink(TimePoint origin, TimePoint now) {
  if (now < origin) return origin + kCursorBlinkPhase;
  // Adding one before multiplying keeps the result strictly after `now`: both 266 ms and 300 ms
  // give 532 ms.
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
  // The cursor goes in last, since painting the cells would cover it.
  if (screen.cursor_visible && cursor_lit) PaintCursor(screen, rgb, frame);
}

PixelRect RasteriseCursorCell(const ScreenState& screen, bool cursor_lit, FrameSpan frame) {
  const Rgb16 rgb = PaletteRgb(screen);
  const int row = CursorRow(screen);
  const int column = CursorColumn(screen);
  // Painting the cell afresh is what removes the cursor in the dark phase. The rest of the frame
  // is left alone, so it must already show this screen.
  if (screen.mode == ScreenMode::Text) {
    PaintTextCell(screen, rgb, row, column, frame);
  } else {
    PaintGraphicsCell(screen, rgb, row, column, frame);
  }
  if (screen.cursor_visible && cursor_lit) PaintCursor(screen, rgb, frame);
  return {(column - 1) * kCellWidthPx, (row - 1) * kCellHeightPx, kCellWidthPx, kCellHeightPx};
}

PictureLayout LayOutPicture(int window_width_px, int window_height_px) {
  PictureLayout layout;
  layout.window_width_px = window_width_px;
  layout.window_height_px = window_height_px;
  int width = window_width_px;
  int height = window_width_px * 3 / 4;
  // The full width is tried first, then the full height if that is too tall: an 800 x 500 window
  // would need 600 rows, so the picture becomes 666 x 500 with its left edge at 67.
  if (height > window_height_px) {
    height = window_height_px;
    width = window_height_px * 4 / 3;
  }
  layout.picture = {(window_width_px - width) / 2, (window_height_px - height) / 2, width, height};
  // The frame pixel under each picture pixel's centre.
  layout.source_x.resize(std::max(width, 0));
  // Doubling both sides expresses the half-pixel centre in integers, and long long keeps the
  // product from overflowing. At width 1280, columns 0 and 1 show frame column 0 and column 2
  // shows column 1. A width of 0 skips the loop and with it the division.
  for (int x = 0; x < width; ++x)
    layout.source_x[x] = int((2LL * x + 1) * kWidthPx / (2LL * width));
  layout.source_y.resize(std::max(height, 0));
  for (int y = 0; y < height; ++y) {
    layout.source_y[y] = int((2LL * y + 1) * kHeightPx / (2LL * height));
  }
  return layout;
}

PixelRect ScaleArea(std::span<const std::uint32_t, kFramePixels> frame, PixelRect area,
                    const PictureLayout& layout, std::uint32_t* window, int pitch_px) {
  const auto& sx = layout.source_x;
  const auto& sy = layout.source_y;
  // The picture columns and rows whose source lies in the area (the maps only grow).
  auto first = [](const std::vector<int>& map, int value) {
    return int(std::lower_bound(map.begin(), map.end(), value) - map.begin());
  };
  const int x0 = first(sx, area.x_px);
  // The end is exclusive: at width 1280, an area from x 8 and 8 wide covers picture columns 16 up
  // to, but not including, 32.
  const int x1 = first(sx, area.x_px + area.width_px);
  const int y0 = first(sy, area.y_px);
  const int y1 = first(sy, area.y_px + area.height_px);
  // A picture smaller than the frame skips some frame pixels, so a narrow area may have nothing to
  // show.
  if (x0 >= x1 || y0 >= y1) return {};

  const int left = layout.picture.x_px;
  const int top = layout.picture.y_px;
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* out = window + std::ptrdiff_t(top + y) * pitch_px + left;
    // The row above may be copied only if this call wrote it, hence y > y0; before the first row
    // the window may still hold older pixels.
    if (y > y0 && sy[y] == sy[y - 1]) {
      const std::uint32_t* above = out - pitch_px;
      std::copy(above + x0, above + x1, out + x0);
      continue;
    }
    const std::uint32_t* in = frame.data() + sy[y] * kWidthPx;
    for (int x = x0; x < x1; ++x) out[x] = in[sx[x]];
  }
  return {left + x0, top + y0, x1 - x0, y1 - y0};
}
