// Terminal cells compared by what shows: blanks differing only in their foreground are equal.
#include "platform/terminal/terminal_cells.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Checks which differences between two terminal cells can be seen and which cannot, with colour
// and without. A table compares single cells, a sweep over the attributes checks the cell drawn in
// place of another, and the last test joins such comparisons into a row. Throughout, the high
// digit of an attribute carries the background and the low digit the foreground, so a glyph whose
// two colours agree counts as blank.
struct Case {
  const char* what;
  bool colour;
  TerminalPalette palette;
  Cell shown;
  Cell wanted;
  bool alike;
};

constexpr auto kXterm = TerminalPalette::Xterm256;
constexpr auto kAnsi8 = TerminalPalette::Ansi8;

// Take 'A' with 0x11 against a space with 0x1F: foreground 1 on background 1 hides the letter, so
// both cells show plain background 1 and are alike. Without colour, 0x70 is a reversed blank and
// differs from the hidden 0x77, which looks like a normal blank.
const std::array kCases = {
    Case{"the same cell", true, kXterm, {'A', 0x1E}, {'A', 0x1E}, true},
    Case{"spaces, foregrounds differ", true, kXterm, {' ', 0x07}, {' ', 0x0E}, true},
    Case{"code 0 and 255 on one background", true, kXterm, {0, 0x1F}, {255, 0x14}, true},
    Case{"a space and code 255", true, kXterm, {' ', 0x47}, {255, 0x40}, true},
    Case{"spaces, backgrounds differ", true, kXterm, {' ', 0x07}, {' ', 0x17}, false},
    Case{"a letter, foregrounds differ", true, kXterm, {'A', 0x07}, {'A', 0x0F}, false},
    Case{"a letter and a space", true, kXterm, {'A', 0x07}, {' ', 0x07}, false},
    Case{"a letter hidden in its background", true, kXterm, {'A', 0x11}, {' ', 0x1F}, true},
    Case{"a hidden letter on another background", true, kXterm, {'A', 0x22}, {' ', 0x1F}, false},
    Case{"the blink bit on a blank", true, kXterm, {' ', 0x87}, {' ', 0x07}, true},
    Case{"a line glyph is not blank", true, kXterm, {196, 0x07}, {' ', 0x07}, false},
    Case{"eight colours: bold on a blank", true, kAnsi8, {' ', 0x0F}, {' ', 0x07}, true},
    Case{"eight colours: backgrounds differ", true, kAnsi8, {' ', 0x10}, {' ', 0x00}, false},
    Case{"mono: spaces, foregrounds differ", false, kXterm, {' ', 0x07}, {' ', 0x0F}, true},
    Case{"mono: reverse blanks", false, kXterm, {' ', 0x70}, {' ', 0x71}, true},
    Case{"mono: reverse and normal", false, kXterm, {' ', 0x70}, {' ', 0x07}, false},
    Case{"mono: reverse and hidden", false, kXterm, {' ', 0x70}, {' ', 0x77}, false},
    Case{"mono: hidden and normal", false, kXterm, {'A', 0x77}, {' ', 0x07}, true},
};

TEST(TerminalCells, BlanksAreComparedByTheirBackground) {
  for (const Case& c : kCases) {
    EXPECT_EQ(CellsLookAlike(c.shown, c.wanted, c.colour, c.palette), c.alike) << c.what;
    // A comparison that tested only its first argument for blankness could pass one order and fail
    // the other.
    EXPECT_EQ(CellsLookAlike(c.wanted, c.shown, c.colour, c.palette), c.alike)
        << c.what << " (the other way round)";
  }
}

// Over every attribute: a blank becomes a space that shows the same background; anything else
// is drawn as it stands.
TEST(TerminalCells, ShownCellKeepsWhatShows) {
  for (const bool colour : {true, false}) {
    for (const auto palette : {kXterm, TerminalPalette::Ansi16, kAnsi8}) {
      // MonoLook takes no palette, so without colour the three palettes repeat the same checks.
      const auto look = [&](std::uint8_t attribute) {
        return colour ? ColourLook(palette, attribute) : MonoLook(attribute);
      };
      // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
      // not end.
      for (int attribute = 0; attribute < 256; ++attribute) {
        for (const std::uint8_t glyph :
             {std::uint8_t(' '), std::uint8_t(0), std::uint8_t(255), std::uint8_t('A')}) {
          SCOPED_TRACE(testing::Message() << "colour " << colour << " palette " << int(palette)
                                          << " attribute " << attribute << " glyph " << int(glyph));
          const Cell cell{glyph, std::uint8_t(attribute)};
          const Cell shown = ShownCell(cell, colour, palette);
          const CellLook before = look(cell.attribute);
          // A hidden letter, such as 'A' with 0x11 in colour, falls through to the checks for
          // blanks.
          if (glyph == 'A' && !before.hidden) {
            EXPECT_EQ(shown, cell);
            continue;
          }
          const CellLook after = look(shown.attribute);
          EXPECT_EQ(shown.glyph, ' ');
          EXPECT_EQ(after.background, before.background);
          // Without colour both backgrounds are -1, so this line carries the check: 0x70 must stay
          // reversed, while a hidden cell must come out as a normal space.
          EXPECT_EQ(after.reverse, before.reverse && !before.hidden);
        }
      }
    }
  }
}

TEST(TerminalCells, BlankGlyphs) {
  for (int code = 0; code < 256; ++code) {
    const bool expected = code == 0 || code == ' ' || code == 255;
    EXPECT_EQ(BlankGlyph(std::uint8_t(code)), expected) << "code " << code;
  }
}

}  // namespace

namespace {

// A row is left alone only when every cell of it looks the same.
TEST(TerminalCells, RowsLookAlikeOnlyWhenEveryCellDoes) {
  std::array<Cell, kColumns> shown;
  shown.fill({' ', 0x1E});
  // One visible glyph among blanks lets the row test both rules.
  shown[3] = {'7', 0x1E};
  std::array<Cell, kColumns> wanted = shown;
  for (Cell& cell : wanted) {
    if (cell.glyph == ' ') cell.attribute = 0x17;  // blanks change their foreground only
  }
  EXPECT_TRUE(RowLooksAlike(shown.data(), wanted.data(), true, kXterm));
  // The change sits in the last column, so a loop that stops one cell short is caught.
  wanted[kColumns - 1] = {' ', 0x27};  // the last blank on another background
  EXPECT_FALSE(RowLooksAlike(shown.data(), wanted.data(), true, kXterm));
  // The last cell matches again, so only the digit can make the next comparison fail.
  wanted[kColumns - 1] = {' ', 0x17};
  wanted[3].attribute = 0x1F;  // the digit in another colour
  EXPECT_FALSE(RowLooksAlike(shown.data(), wanted.data(), true, kXterm));
}

}  // namespace
