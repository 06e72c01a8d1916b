// The icon's pixels, one character a pixel: a hexadecimal digit is a PC colour number, a dot is
// transparent.
#include "platform/window/window_icon.h"

namespace {

// Stores the icon as rows of characters and turns one pixel at a time into a 32-bit colour.
// IconPixelArgb picks a character by row and column, reads it as an index into kColoursRgb and
// adds full opacity. Each row must hold kIconSizePx characters, because the lookup does not check
// a string's length.
constexpr const char* kRows[kIconSizePx] = {
    "................................", ".777777777777777777777777777778.",
    ".7FFFFFFFFFFFFFFFFFFFFFFFFFFFF8.", ".770000000000000000000000000078.",
    ".77000000000000AA0000AAAAAA0078.", ".770000000000AAAA00000000AA0078.",
    ".77000000000000AA0000AAAAAA0078.", ".77000000000000AA0000AA00000078.",
    ".770000000000AAAAAA00AAAAAA0078.", ".770000000000000000000000000078.",
    ".770000000000AAAAAA00AA00AA0078.", ".770000AA00000000AA00AA00AA0078.",
    ".7700AAAAAA0000AAAA00AAAAAA0078.", ".770000AA00000000AA000000AA0078.",
    ".770000000000AAAAAA000000AA0078.", ".770000000000000000000000000078.",
    ".7700FFFFFFFFFFFFFFFFFFFFFF0078.", ".770000000000000000000000000078.",
    ".770000000000EE00EE00EEEEEE0078.", ".770000000000EE00EE00EE00000078.",
    ".770000000000EEEEEE00EEEEEE0078.", ".7700000000000000EE00EE00EE0078.",
    ".7700000000000000EE00EEEEEE0078.", ".770000000000000000000000000078.",
    ".770000000000000000000000000078.", ".777777777777777777777777777778.",
    ".888888888888888888888888888888.", ".............888888.............",
    ".............888888.............", "........7777777777777777........",
    "........8888888888888888........", "................................",
};

// The PC's sixteen colours as the EGA shows them by default.
constexpr std::uint32_t kColoursRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace

std::uint32_t IconPixelArgb(int x_px, int y_px) {
  // Coordinates outside the icon give 0, the same fully transparent value as a dot, and never
  // reach the table.
  if (x_px < 0 || y_px < 0 || x_px >= kIconSizePx || y_px >= kIconSizePx) return 0;
  const char pixel = kRows[y_px][x_px];
  if (pixel == '.') return 0;
  // Only upper-case digits fit: 'A' gives 10 and 'F' 15, but 'a' would give 42, past the colour
  // table.
  const int colour = pixel <= '9' ? pixel - '0' : pixel - 'A' + 10;
  return 0xFF000000u | kColoursRgb[colour];
}
