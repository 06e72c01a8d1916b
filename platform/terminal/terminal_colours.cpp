// PC colours and attributes in terminal terms.
#include "platform/terminal/terminal_colours.h"

#include <array>

namespace {

// Nearest entries of xterm's 256 colours to the PC's 0x00/0x55/0xAA/0xFF levels: the 6x6x6 cube
// (levels 0, 95, 135, 175, 215, 255) for the colours, the grey ramp for the two greys.
constexpr std::array<int, 16> kXterm256 = {
    16,   // black
    19,   // blue          0,0,175
    34,   // green         0,175,0
    37,   // cyan          0,175,175
    124,  // red           175,0,0
    127,  // magenta       175,0,175
    130,  // brown         175,95,0
    248,  // light grey    168,168,168
    240,  // dark grey     88,88,88
    63,   // light blue    95,95,255
    83,   // light green   95,255,95
    87,   // light cyan    95,255,255
    203,  // light red     255,95,95
    207,  // light magenta 255,95,255
    227,  // yellow        255,255,95
    231,  // bright white
};

// PC colour order is blue-green-red in bits 0-2; ANSI order is red-green-blue.
constexpr std::array<int, 8> kAnsiFromPc = {0, 4, 2, 6, 1, 5, 3, 7};

// Perceived brightness of the PC colours, for telling attributes apart without colour.
constexpr std::array<int, 16> kBrightness = {0, 2, 5, 7, 3, 4, 5, 10, 6, 8, 12, 13, 9, 11, 14, 15};

}  // namespace

TerminalPalette PaletteForColourCount(int colour_count) {
  if (colour_count >= 256) return TerminalPalette::Xterm256;
  if (colour_count >= 16) return TerminalPalette::Ansi16;
  return TerminalPalette::Ansi8;
}

int TerminalColour(TerminalPalette palette, int pc_colour) {
  pc_colour &= 15;
  switch (palette) {
    case TerminalPalette::Xterm256:
      return kXterm256[pc_colour];
    case TerminalPalette::Ansi16:
      return kAnsiFromPc[pc_colour & 7] + (pc_colour & 8);
    case TerminalPalette::Ansi8:
      break;
  }
  return kAnsiFromPc[pc_colour & 7];
}

CellLook ColourLook(TerminalPalette palette, std::uint8_t attribute) {
  int foreground = attribute & 15;
  int background = (attribute >> 4) & 7;
  CellLook look;
  look.foreground = TerminalColour(palette, foreground);
  look.background = TerminalColour(palette, background);
  look.bold = palette == TerminalPalette::Ansi8 && foreground >= 8;
  look.hidden = foreground == background;
  return look;
}

CellLook MonoLook(std::uint8_t attribute) {
  int foreground = attribute & 15;
  int background = (attribute >> 4) & 7;
  CellLook look;
  look.hidden = foreground == background;
  look.reverse = !look.hidden && kBrightness[background] > kBrightness[foreground];
  look.bold = !look.reverse && foreground >= 8;
  return look;
}
