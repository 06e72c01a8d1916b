// The terminal's stand-ins for the PC's colours and attributes.
#include "platform/terminal/terminal_colours.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

struct Rgb {
  int r, g, b;
};

// The PC's sixteen colours at the levels 0x00, 0x55, 0xAA, 0xFF.
constexpr std::array<Rgb, 16> kPcRgb = {{{0, 0, 0},
                                         {0, 0, 170},
                                         {0, 170, 0},
                                         {0, 170, 170},
                                         {170, 0, 0},
                                         {170, 0, 170},
                                         {170, 85, 0},
                                         {170, 170, 170},
                                         {85, 85, 85},
                                         {85, 85, 255},
                                         {85, 255, 85},
                                         {85, 255, 255},
                                         {255, 85, 85},
                                         {255, 85, 255},
                                         {255, 255, 85},
                                         {255, 255, 255}}};

// xterm's palette above the sixteen system colours: a 6x6x6 cube, then 24 greys.
Rgb XtermRgb(int index) {
  if (index >= 232) {
    int level = 8 + 10 * (index - 232);
    return {level, level, level};
  }
  constexpr int kLevels[] = {0, 95, 135, 175, 215, 255};
  int cube = index - 16;
  return {kLevels[cube / 36], kLevels[cube / 6 % 6], kLevels[cube % 6]};
}

double Distance(Rgb a, Rgb b) {
  return std::hypot(a.r - b.r, a.g - b.g, a.b - b.b);
}

TEST(TerminalColours, Xterm256EntriesAreTheNearestToEachPcColour) {
  for (int pc = 0; pc < 16; ++pc) {
    SCOPED_TRACE(testing::Message() << "PC colour " << pc);
    int chosen = TerminalColour(TerminalPalette::Xterm256, pc);
    ASSERT_GE(chosen, 16);  // the system colours 0-15 differ between terminals
    ASSERT_LE(chosen, 255);
    double chosen_distance = Distance(XtermRgb(chosen), kPcRgb[pc]);
    EXPECT_LT(chosen_distance, 20.0);
    for (int other = 16; other < 256; ++other) {
      EXPECT_GE(Distance(XtermRgb(other), kPcRgb[pc]), chosen_distance) << "entry " << other;
    }
  }
}

TEST(TerminalColours, BrownAndDarkGreyAreTheirOwnColoursIn256) {
  Rgb brown = XtermRgb(TerminalColour(TerminalPalette::Xterm256, 6));
  EXPECT_GT(brown.r, brown.g);
  EXPECT_GT(brown.g, brown.b);
  Rgb dark_grey = XtermRgb(TerminalColour(TerminalPalette::Xterm256, 8));
  EXPECT_EQ(dark_grey.r, dark_grey.g);
  EXPECT_LT(dark_grey.r, 128);
  EXPECT_GT(dark_grey.r, 0);
}

TEST(TerminalColours, AnsiColoursFollowPcOrder) {
  // PC bits are blue-green-red, ANSI bits red-green-blue; bit 3 is brightness in both.
  constexpr std::array<int, 16> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) {
    SCOPED_TRACE(testing::Message() << "PC colour " << pc);
    EXPECT_EQ(TerminalColour(TerminalPalette::Ansi16, pc), kAnsi[pc]);
    EXPECT_EQ(TerminalColour(TerminalPalette::Ansi8, pc), kAnsi[pc] & 7);
  }
}

TEST(TerminalColours, PaletteFollowsTheColourCount) {
  EXPECT_EQ(PaletteForColourCount(0), TerminalPalette::Ansi8);
  EXPECT_EQ(PaletteForColourCount(8), TerminalPalette::Ansi8);
  EXPECT_EQ(PaletteForColourCount(16), TerminalPalette::Ansi16);
  EXPECT_EQ(PaletteForColourCount(88), TerminalPalette::Ansi16);
  EXPECT_EQ(PaletteForColourCount(256), TerminalPalette::Xterm256);
  EXPECT_EQ(PaletteForColourCount(1 << 24), TerminalPalette::Xterm256);
}

TEST(TerminalColours, ColourLookSplitsTheAttribute) {
  CellLook look = ColourLook(TerminalPalette::Ansi16, 0x1E);  // yellow on blue
  EXPECT_EQ(look.foreground, 11);
  EXPECT_EQ(look.background, 4);
  EXPECT_FALSE(look.bold);
  EXPECT_FALSE(look.reverse);
  EXPECT_FALSE(look.hidden);

  // The blink bit picks no colour; eight-colour terminals show bright foregrounds bold.
  look = ColourLook(TerminalPalette::Ansi8, 0x9E);
  EXPECT_EQ(look.foreground, 3);
  EXPECT_EQ(look.background, 4);
  EXPECT_TRUE(look.bold);

  EXPECT_TRUE(ColourLook(TerminalPalette::Xterm256, 0x11).hidden);
  EXPECT_FALSE(ColourLook(TerminalPalette::Xterm256, 0x19).hidden);
}

TEST(TerminalColours, MonoLookTellsAttributesApartWithoutColour) {
  struct Case {
    std::uint8_t attribute;
    bool bold, reverse, hidden;
  };
  const Case cases[] = {
      {0x07, false, false, false},  // the plain screen
      {0x70, false, true, false},   // black on grey: a light bar
      {0x0F, true, false, false},   // bright white
      {0x1F, true, false, false},   // bright white on blue
      {0x13, false, false, false},  // cyan on blue
      {0x31, false, true, false},   // blue on cyan
      {0x7F, true, false, false},   // bright white on grey
      {0x00, false, false, true},  {0x77, false, false, true},
      {0x87, false, false, false},  // the blink bit changes nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attribute 0x" << std::hex << int(c.attribute));
    CellLook look = MonoLook(c.attribute);
    EXPECT_EQ(look.bold, c.bold);
    EXPECT_EQ(look.reverse, c.reverse);
    EXPECT_EQ(look.hidden, c.hidden);
    EXPECT_EQ(look.foreground, -1);
    EXPECT_EQ(look.background, -1);
  }
}

}  // namespace
