// The TOOLBOX routines: text straight into the grid, frames, windows with their shadows, zoom and
// store, and the adapter probe.
#include "console/toolbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "console/power_on.h"
#include "console/screen.h"
#include "tests/support/headless.h"

namespace {

using Cells = decltype(ScreenState::cells);

// Rows first..last of a whole-screen dump, each ended by a line break.
std::string Lines(const std::string& dump, int first, int last) {
  std::istringstream in(dump);
  std::string line;
  std::string out;
  // Rows count from 1. A dump with fewer rows than last ends the loop early, and the result is
  // then shorter instead of padded.
  for (int row = 1; row <= last && std::getline(in, line); ++row) {
    if (row >= first) out += line + "\n";
  }
  return out;
}

void Put(Cells& cells, int row, int column, Cell cell) {
  // Rows and columns count from 1, the array from 0, row after row: row 5, column 79 is cell 4 x
  // 80 + 78 = 398. There is no range check, so callers must pass a place on the screen.
  cells[(row - 1) * kColumns + (column - 1)] = cell;
}

// Calls the toolbox routines directly on a headless console and compares the resulting grid, cell
// by cell or as text and colour pictures, with what is expected. Most window tests draw a
// patterned backdrop first, because a blank box or a black shadow would not show on an empty black
// screen. Windows save the cells they cover in one shared store, so tests that loop over cases
// attach the platform again to start each case with that store empty. The adapter probe at the end
// needs no console and stands outside this fixture.
class ToolboxTest : public ::testing::Test {
 protected:
  void SetUp() override { AttachPlatform(platform_); }

  // The shaded backdrop the menus put their windows on, in cyan on blue so that the black
  // shadow shows.
  static void DrawBackdrop() {
    SetColours(3, 1);
    ClearScreen();
    // Only columns 1-79 of rows 1-23 get the pattern; column 80 and rows 24-25 stay blank. All
    // cells carry attribute 0x13, 3 on 1, which later checks rely on.
    for (int row = 1; row <= 23; ++row) WriteLine(std::string(79, char(178)));
  }
  // This is a reference to the live grid, so a test that compares before and after must copy it
  // into a Cells value first.
  static const Cells& ScreenCells() { return CurrentScreen().cells; }
  // The title screen's window and the quit confirmation's, as the program opens them, zooming
  // open or drawn at once.
  static void OpenTitleWindow(int explode) {
    // Covers rows 6-12 and columns 20-59; its shadow adds column 60 and row 13.
    OpenWindow(
        {.top = 6, .left = 20, .height = 7, .width = 40},
        {.attribute = 15, .style = kDoubleLineFrame, .shadow = kShadowRight, .explode = explode});
  }
  static void OpenQuitWindow(int explode) {
    // Covers rows 10-15 and columns 25-58; its shadow adds column 24 and row 16. It therefore
    // overlaps the title window.
    OpenWindow(
        {.top = 10, .left = 25, .height = 6, .width = 34},
        {.attribute = 3, .style = kDoubleLineFrame, .shadow = kShadowLeft, .explode = explode});
  }
  static std::string TextRows(int first, int last) {
    return DumpRows(CurrentScreen(), first, last);
  }
  static std::string ForegroundRows(int first, int last) {
    return Lines(DumpForeground(CurrentScreen()), first, last);
  }
  static std::string BackgroundRows(int first, int last) {
    return Lines(DumpBackground(CurrentScreen()), first, last);
  }

  HeadlessPlatform platform_;
};

// --- WriteAt ---

TEST_F(ToolboxTest, WriteAtPlacesGlyphsByItsRowAndColumnRulesAndLeavesTheCursorAlone) {
  struct Placed {
    int row, column;
    std::uint8_t glyph;
  };
  struct Case {
    const char* name;
    int row, column;
    std::string text;
    std::vector<Placed> expected;
  };
  // The cases fix three rules: text runs on from column 80 to the next row, anything past row 25,
  // column 80 is dropped, and out-of-range positions are mapped instead of refused. Row 0 and row
  // 26 both become 25, column 0 and column 81 both become 80.
  const std::vector<Case> cases = {
      {"inside a row", 3, 10, "AB", {{3, 10, 'A'}, {3, 11, 'B'}}},
      {"past column 80 on to the next row",
       5,
       79,
       "ABC",
       {{5, 79, 'A'}, {5, 80, 'B'}, {6, 1, 'C'}}},
      {"row 25 column 79: two shown, three past the end",
       25,
       79,
       "HELLO",
       {{25, 79, 'H'}, {25, 80, 'E'}}},
      {"row 24 runs on into row 25, not further",
       24,
       80,
       "ABC",
       {{24, 80, 'A'}, {25, 1, 'B'}, {25, 2, 'C'}}},
      {"row 0 means row 25", 0, 1, "X", {{25, 1, 'X'}}},
      {"row 26 means row 25", 26, 2, "Y", {{25, 2, 'Y'}}},
      {"column 0 means column 80", 4, 0, "PQ", {{4, 80, 'P'}, {5, 1, 'Q'}}},
      {"column 81 is taken as column 80", 4, 81, "R", {{4, 80, 'R'}}},
      {"control codes are glyphs", 2, 1, "\x07\r\n", {{2, 1, 7}, {2, 2, 13}, {2, 3, 10}}},
      {"empty text", 2, 1, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetColours(7, 0);
    ClearScreen();
    // Leave the cursor pending at the end of row 1, in colours other than the attribute's.
    SetColours(2, 4);
    WriteText(std::string(80, '-'));
    const std::uint8_t attribute_before = CurrentAttribute();
    // The expectation is the whole grid with only the listed cells replaced, so a stray write
    // anywhere fails the case, such as the last three letters of HELLO landing in row 1.
    Cells expected = ScreenCells();
    for (const Placed& p : c.expected) Put(expected, p.row, p.column, Cell{p.glyph, 0x1E});

    WriteAt(c.row, c.column, c.text, 0x1E);

    EXPECT_EQ(ScreenCells(), expected);
    EXPECT_EQ(CursorRow(), 1);
    // Column 81 means that row 1 is full and the wrap has not happened yet. Had WriteAt moved the
    // cursor, or resolved the wrap, this would read differently.
    EXPECT_EQ(CursorColumn(), 81);
    EXPECT_EQ(CurrentAttribute(), attribute_before);
    WriteText("z");  // the pending wrap still holds
    // The z lands at the start of row 2 with the 0x42 set by SetColours(2, 4), not with the 0x1E
    // passed to WriteAt.
    EXPECT_EQ(CurrentScreen().At(2, 1), (Cell{'z', attribute_before}));
  }
}

// --- DrawFrame ---

TEST_F(ToolboxTest, DrawFrameOfTheSoundToggleIsADoubleBoxWithItsInteriorBlanked) {
  DrawBackdrop();
  DrawFrame({.top = 8, .left = 28, .height = 8, .width = 28},
            {.style = kDoubleLineFrame, .attribute = 3});
  // The rows above and below are included to show that the frame stays within rows 8-15 and,
  // unlike a window, casts no shadow.
  EXPECT_EQ(TextRows(7, 16),
            R"(▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╔══════════════════════════╗▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                          ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                          ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                          ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                          ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                          ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                          ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╚══════════════════════════╝▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
)");
  // Attribute 3 has background 0, so the box is black from column 28 to 55: 27 blue cells, 28
  // black, 25 blue.
  EXPECT_EQ(BackgroundRows(8, 8),
            std::string(27, '1') + std::string(28, '0') + std::string(25, '1') + "\n");
}

TEST_F(ToolboxTest, DrawFrameStylesAndSizes) {
  // Backgrounds of rows 2-5, columns 1-8: the box is blue on the black screen.
  const char* const four_rows = "01111100\n01111100\n01111100\n01111100\n";
  // A box of height 3 ends at row 4, so row 5 stays black.
  const char* const three_rows = "01111100\n01111100\n01111100\n00000000\n";
  struct Case {
    const char* name;
    int height, width, style;
    const char* text;  // rows 2-5
    const char* background;
  };
  const std::vector<Case> cases = {
      {"single line", 4, 5, 1, " ┌───┐\n │   │\n │   │\n └───┘\n", four_rows},
      {"double line", 4, 5, 2, " ╔═══╗\n ║   ║\n ║   ║\n ╚═══╝\n", four_rows},
      {"height 3 has one middle row", 3, 5, 1, " ┌───┐\n │   │\n └───┘\n\n", three_rows},
      {"style 0 is a box of blanks", 4, 5, 0, "\n\n\n\n", four_rows},
      {"a window-only style is a box of blanks", 4, 5, 5, "\n\n\n\n", four_rows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearScreen();
    DrawFrame({.top = 2, .left = 2, .height = c.height, .width = c.width},
              {.style = c.style, .attribute = 0x1F});
    EXPECT_EQ(TextRows(2, 5), c.text);
    // The text picture drops trailing blanks, so for styles 0 and 5 it looks like an empty screen.
    // Only the background shows that a box of the right size was filled.
    std::string background;
    for (int row = 2; row <= 5; ++row) background += BackgroundRows(row, row).substr(0, 8) + "\n";
    EXPECT_EQ(background, c.background);
    EXPECT_EQ(CursorRow(), 1);
    EXPECT_EQ(CursorColumn(), 1);
  }
}

TEST_F(ToolboxTest, DrawFrameBelowThreeCellsDrawsNothing) {
  // One dimension below 3 is enough to suppress the frame. OpenWindow treats the same sizes
  // differently and raises them to 3.
  const int sizes[][2] = {{4, 2}, {2, 5}, {1, 1}, {0, 10}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << "height " << size[0] << " width " << size[1]);
    DrawBackdrop();
    const Cells before = ScreenCells();
    DrawFrame({.top = 2, .left = 2, .height = size[0], .width = size[1]},
              {.style = kDoubleLineFrame, .attribute = 0x1F});
    EXPECT_EQ(ScreenCells(), before);
  }
}

// --- OpenWindow ---

TEST_F(ToolboxTest, TitleWindowHasADoubleBorderAndAShadowRightAndBelow) {
  DrawBackdrop();
  // An unusual position, so that the cursor checks at the end cannot pass merely because the
  // cursor was reset to the top left.
  MoveCursor(2, 5);
  const std::uint8_t attribute = CurrentAttribute();
  OpenTitleWindow(kZoomOpen);
  EXPECT_EQ(TextRows(5, 14),
            R"(▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╔══════════════════════════════════════╗▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                                      ║ ▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                                      ║ ▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                                      ║ ▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                                      ║ ▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                                      ║ ▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╚══════════════════════════════════════╝ ▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓                                        ▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
)");
  // Shadow cells take attribute 7, grey on black, whatever they covered. The shadow is offset by
  // one cell: column 60 starts at row 7, one below the top border, and row 13 runs from column 21
  // to 60.
  EXPECT_EQ(ForegroundRows(5, 14),
            R"(33333333333333333333333333333333333333333333333333333333333333333333333333333333
3333333333333333333FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF333333333333333333333
3333333333333333333FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF733333333333333333333
3333333333333333333FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF733333333333333333333
3333333333333333333FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF733333333333333333333
3333333333333333333FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF733333333333333333333
3333333333333333333FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF733333333333333333333
3333333333333333333FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF733333333333333333333
33333333333333333333777777777777777777777777777777777777777733333333333333333333
33333333333333333333333333333333333333333333333333333333333333333333333333333333
)");
  // The window's own attribute 15 has background 0 too, so window and shadow form one black area
  // on the blue.
  EXPECT_EQ(BackgroundRows(5, 14),
            R"(11111111111111111111111111111111111111111111111111111111111111111111111111111111
11111111111111111110000000000000000000000000000000000000000111111111111111111111
11111111111111111110000000000000000000000000000000000000000011111111111111111111
11111111111111111110000000000000000000000000000000000000000011111111111111111111
11111111111111111110000000000000000000000000000000000000000011111111111111111111
11111111111111111110000000000000000000000000000000000000000011111111111111111111
11111111111111111110000000000000000000000000000000000000000011111111111111111111
11111111111111111110000000000000000000000000000000000000000011111111111111111111
11111111111111111111000000000000000000000000000000000000000011111111111111111111
11111111111111111111111111111111111111111111111111111111111111111111111111111111
)");
  // 8 rows by 41 columns saved.
  EXPECT_EQ(WindowStackBytesUsed(), 662);
  EXPECT_EQ(OpenWindowCount(), 1);
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(CursorColumn(), 5);
  EXPECT_EQ(CurrentAttribute(), attribute);
}

TEST_F(ToolboxTest, QuitWindowHasItsShadowLeftAndBelow) {
  DrawBackdrop();
  OpenQuitWindow(kZoomOpen);
  EXPECT_EQ(TextRows(9, 17),
            R"(▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╔════════════════════════════════╗▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ║                                ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ║                                ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ║                                ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ║                                ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ╚════════════════════════════════╝▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓                                  ▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
)");
  EXPECT_EQ(ForegroundRows(9, 17),
            R"(33333333333333333333333333333333333333333333333333333333333333333333333333333333
33333333333333333333333333333333333333333333333333333333333333333333333333333333
33333333333333333333333733333333333333333333333333333333333333333333333333333333
33333333333333333333333733333333333333333333333333333333333333333333333333333333
33333333333333333333333733333333333333333333333333333333333333333333333333333333
33333333333333333333333733333333333333333333333333333333333333333333333333333333
33333333333333333333333733333333333333333333333333333333333333333333333333333333
33333333333333333333333777777777777777777777777777777777733333333333333333333333
33333333333333333333333333333333333333333333333333333333333333333333333333333333
)");
  // The shadow mirrors the title window's: column 24 starts at row 11, and row 16 runs from column
  // 24 to 57. The cell at row 16, column 58 is not shadowed, yet it lies within the saved
  // rectangle.
  EXPECT_EQ(BackgroundRows(9, 17),
            R"(11111111111111111111111111111111111111111111111111111111111111111111111111111111
11111111111111111111111100000000000000000000000000000000001111111111111111111111
11111111111111111111111000000000000000000000000000000000001111111111111111111111
11111111111111111111111000000000000000000000000000000000001111111111111111111111
11111111111111111111111000000000000000000000000000000000001111111111111111111111
11111111111111111111111000000000000000000000000000000000001111111111111111111111
11111111111111111111111000000000000000000000000000000000001111111111111111111111
11111111111111111111111000000000000000000000000000000000011111111111111111111111
11111111111111111111111111111111111111111111111111111111111111111111111111111111
)");
  // 7 rows by 35 columns saved, from column 24.
  EXPECT_EQ(WindowStackBytesUsed(), 6 + 2 * 7 * 35);
}

TEST_F(ToolboxTest, WindowMustLeaveRoomForAShadowBelowRow23AndRightOfColumn78) {
  // The limits apply to the window without its shadow: top + height - 1 may reach 23 and left +
  // width - 1 may reach 78. So 20 + 5 - 1 = 24 is refused and 19 + 5 - 1 = 23 is accepted. A
  // refused window changes neither the screen nor the store.
  struct Case {
    const char* name;
    int top, left, height, width;
    bool opened;
  };
  const std::vector<Case> cases = {
      {"bottom row 24", 20, 10, 5, 10, false},  {"bottom row 23", 19, 10, 5, 10, true},
      {"right column 79", 3, 40, 5, 40, false}, {"right column 78", 3, 39, 5, 40, true},
      {"top row 1", 1, 2, 23, 77, true},        {"top row 0", 0, 10, 5, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the window of an accepted case would still be in the store and the next
    // refused case could not expect a count of 0.
    AttachPlatform(platform_);
    DrawBackdrop();
    const Cells before = ScreenCells();
    OpenWindow({.top = c.top, .left = c.left, .height = c.height, .width = c.width},
               {.attribute = 15,
                .style = kDoubleLineFrame,
                .shadow = kShadowRight,
                .explode = kDrawAtOnce});
    EXPECT_EQ(OpenWindowCount(), c.opened ? 1 : 0);
    // The shadow adds one row and one column to the saved rectangle: a 5 by 10 window saves 6 by
    // 11 cells, 6 + 2 x 66 = 138 bytes.
    EXPECT_EQ(WindowStackBytesUsed(), c.opened ? 6 + 2 * (c.height + 1) * (c.width + 1) : 0);
    if (c.opened) {
      // 201 is the top-left and 188 the bottom-right corner of the double border, so together they
      // confirm position and size.
      EXPECT_EQ(CurrentScreen().At(c.top, c.left).glyph, 201);
      EXPECT_EQ(CurrentScreen().At(c.top + c.height - 1, c.left + c.width - 1).glyph, 188);
    } else {
      EXPECT_EQ(ScreenCells(), before);
    }
  }
}

TEST_F(ToolboxTest, OpenWindowNormalisesItsArguments) {
  struct Case {
    const char* name;
    int top, left, height, width, style, shadow;
    int bytes;            // the saved rectangle shows the normalised size
    int corner_column;    // where the top-left corner landed
    std::uint8_t corner;  // and which glyph it is
  };
  // Out-of-range arguments are corrected and the window still opens. The byte count gives the
  // corrected size away: height 1 and width -4 both become 3, and 6 + 2 x 3 x 3 is 24. A shadow
  // that is taken as none adds no row or column to the count.
  const std::vector<Case> cases = {
      {"left 1 means 2", 3, 1, 4, 6, 2, 0, 6 + 2 * 4 * 6, 2, 201},
      {"left -5 means 2, shadow 1 then fits in column 1", 3, -5, 4, 6, 2, 1, 6 + 2 * 5 * 7, 2, 201},
      {"height and width below 3 mean 3", 3, 10, 1, -4, 2, 0, 6 + 2 * 3 * 3, 10, 201},
      {"style 9 means single line", 3, 10, 4, 6, 9, 0, 6 + 2 * 4 * 6, 10, 218},
      {"style -1 means single line", 3, 10, 4, 6, -1, 0, 6 + 2 * 4 * 6, 10, 218},
      {"style 0 has no border", 3, 10, 4, 6, 0, 0, 6 + 2 * 4 * 6, 10, ' '},
      {"shadow 3 means none", 3, 10, 4, 6, 2, 3, 6 + 2 * 4 * 6, 10, 201},
      {"shadow -1 means none", 3, 10, 4, 6, 2, -1, 6 + 2 * 4 * 6, 10, 201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AttachPlatform(platform_);
    DrawBackdrop();
    OpenWindow({.top = c.top, .left = c.left, .height = c.height, .width = c.width},
               {.attribute = 0x4F, .style = c.style, .shadow = c.shadow, .explode = kDrawAtOnce});
    EXPECT_EQ(WindowStackBytesUsed(), c.bytes);
    EXPECT_EQ(CurrentScreen().At(c.top, c.corner_column), (Cell{c.corner, 0x4F}));
    // The cell left of the corner must keep the backdrop's 0x13. This holds even with a shadow on
    // the left, since that starts one row below the top.
    EXPECT_EQ(CurrentScreen().At(c.top, c.corner_column - 1).attribute, 0x13);
  }
}

TEST_F(ToolboxTest, EachStyleHasItsBorderGlyphs) {
  // The index is the style number, 0 to 8. Styles 5 to 8 differ from 3, 2, 1 and 4 only in their
  // top corners, which branch outwards.
  const char* const expected[] = {
      "\n\n\n\n",
      " ┌───┐\n │   │\n │   │\n └───┘\n",
      " ╔═══╗\n ║   ║\n ║   ║\n ╚═══╝\n",
      " ╒═══╕\n │   │\n │   │\n ╘═══╛\n",
      " ╓───╖\n ║   ║\n ║   ║\n ╙───╜\n",
      " ╤═══╤\n │   │\n │   │\n ╘═══╛\n",
      " ╦═══╦\n ║   ║\n ║   ║\n ╚═══╝\n",
      " ┬───┬\n │   │\n │   │\n └───┘\n",
      " ╥───╥\n ║   ║\n ║   ║\n ╙───╜\n",
  };
  for (int style = 0; style <= 8; ++style) {
    SCOPED_TRACE(testing::Message() << "style " << style);
    AttachPlatform(platform_);
    OpenWindow({.top = 2, .left = 2, .height = 4, .width = 5},
               {.attribute = 0x1F, .style = style, .shadow = kNoShadow, .explode = kDrawAtOnce});
    EXPECT_EQ(TextRows(2, 5), expected[style]);
    // The first 8 characters belong to row 2 only. Columns 2-6 are blue, which is what shows the
    // box of style 0, whose text is all blanks.
    EXPECT_EQ(BackgroundRows(2, 5).substr(0, 8), "01111100");
  }
}

TEST_F(ToolboxTest, OpenThenCloseRestoresEveryCellShadowIncluded) {
  struct Case {
    int shadow, explode;
  };
  // Each shadow setting is tried without zoom, and both shadows again with it, because zooming
  // draws over the same cells before the border appears and must not spoil what was saved.
  const Case cases[] = {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shadow " << c.shadow << " explode " << c.explode);
    AttachPlatform(platform_);
    DrawBackdrop();
    WriteAt(13, 1, std::string(80, 'x'), 0x2A);  // something to lose under the shadow row
    MoveCursor(24, 7);
    const ScreenState before = CurrentScreen();
    OpenWindow(
        {.top = 6, .left = 20, .height = 7, .width = 40},
        {.attribute = 15, .style = kDoubleLineFrame, .shadow = c.shadow, .explode = c.explode});
    // Guards the test itself: if the window had not opened, the comparison after CloseWindow would
    // pass without proving anything.
    ASSERT_NE(ScreenCells(), before.cells);
    CloseWindow();
    EXPECT_EQ(ScreenCells(), before.cells);
    EXPECT_EQ(CursorRow(), 24);
    EXPECT_EQ(CursorColumn(), 7);
    EXPECT_EQ(CurrentAttribute(), 0x13);
    EXPECT_EQ(WindowStackBytesUsed(), 0);
    EXPECT_EQ(OpenWindowCount(), 0);
  }
}

TEST_F(ToolboxTest, TwoWindowsClosedInReverseOrderRestoreTheScreenInTwoSteps) {
  DrawBackdrop();
  const Cells plain = ScreenCells();
  OpenTitleWindow(kDrawAtOnce);
  // Text written after opening belongs to the screen that the second window must give back, not
  // only the empty first window.
  WriteAt(8, 25, "inside the first window", 15);
  const Cells with_first = ScreenCells();
  // It overlaps the first and its shadow.
  OpenQuitWindow(kDrawAtOnce);
  EXPECT_EQ(OpenWindowCount(), 2);
  // 662 for the first and 6 + 2 x 7 x 35 = 496 for the second, 1158 in all. The second entry holds
  // part of the first window and its shadow, so the windows have to be closed last opened, first
  // closed.
  EXPECT_EQ(WindowStackBytesUsed(), 662 + 496);

  // Takes the newest entry off the store, so the first window reappears complete, its bottom
  // border and shadow included.
  CloseWindow();
  EXPECT_EQ(ScreenCells(), with_first);
  EXPECT_EQ(WindowStackBytesUsed(), 662);
  CloseWindow();
  EXPECT_EQ(ScreenCells(), plain);
  EXPECT_EQ(OpenWindowCount(), 0);
}

TEST_F(ToolboxTest, CloseWindowWithNoneOpenChangesNothing) {
  DrawBackdrop();
  const ScreenState before = CurrentScreen();
  CloseWindow();
  EXPECT_EQ(ScreenCells(), before.cells);
  // Equal cells alone would not show that the call left the screen state alone, so the generation
  // is compared as well.
  EXPECT_EQ(CurrentScreen().generation, before.generation);
  EXPECT_EQ(WindowStackBytesUsed(), 0);
}

TEST_F(ToolboxTest, CloseWindowPutsBackTheSavedCellsWhateverTheScreenShowsNow) {
  DrawBackdrop();
  const Cells plain = ScreenCells();
  OpenQuitWindow(kDrawAtOnce);
  SetColours(7, 0);
  ClearScreen();  // the store outlives screen clears and mode changes
  SetScreenMode(ScreenMode::Graphics);
  SetScreenMode(ScreenMode::Text);
  EXPECT_EQ(OpenWindowCount(), 1);
  CloseWindow();
  // These are exactly the 7 rows by 35 columns that the quit window saved, shadow included.
  for (int row = 10; row <= 16; ++row) {
    for (int column = 24; column <= 58; ++column) {
      EXPECT_EQ(CurrentScreen().At(row, column), plain[(row - 1) * kColumns + column - 1])
          << row << "," << column;
    }
  }
  // Cells just outside the saved rectangle keep the cleared 7 on 0, so closing restores the
  // rectangle and not the whole screen.
  EXPECT_EQ(CurrentScreen().At(9, 24), (Cell{' ', 7}));
  EXPECT_EQ(CurrentScreen().At(10, 59), (Cell{' ', 7}));
}

// --- The window store ---

struct Size {
  int height, width;
};

TEST_F(ToolboxTest, StoreTakesAnEntryOnlyWhenTheTotalStaysBelow8192Bytes) {
  struct Case {
    const char* name;
    std::vector<Size> windows;  // no shadow: height x width cells each
    int opened;
    int bytes;
  };
  // An entry costs 6 + 2 x height x width bytes: 23 by 77 gives 3548, 14 by 38 gives 1070, 13 by
  // 41 gives 1072 and 3 by 3 gives 24. The two cases thus end 2 bytes below the limit and exactly
  // on it.
  const std::vector<Case> cases = {
      // 3548 + 3548 + 1070 = 8166, then 24 more.
      {"filled to 8190", {{23, 77}, {23, 77}, {14, 38}, {3, 3}}, 4, 8190},
      // 3548 + 3548 + 1072 = 8168; 24 more would make exactly 8192.
      {"refused at exactly 8192", {{23, 77}, {23, 77}, {13, 41}, {3, 3}}, 3, 8168},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AttachPlatform(platform_);
    // All windows share one corner and lie on top of each other, which does not matter to the
    // store. From row 1, column 2, a size of 23 by 77 is the largest that the edge rules allow.
    for (const Size& size : c.windows)
      OpenWindow({.top = 1, .left = 2, .height = size.height, .width = size.width},
                 {.attribute = 15,
                  .style = kDoubleLineFrame,
                  .shadow = kNoShadow,
                  .explode = kDrawAtOnce});
    EXPECT_EQ(OpenWindowCount(), c.opened);
    EXPECT_EQ(WindowStackBytesUsed(), c.bytes);
  }
}

TEST_F(ToolboxTest, RepeatedTitleWindowsFillTheStoreAndThenDrawNothing) {
  DrawBackdrop();
  for (int i = 1; i <= 12; ++i) OpenTitleWindow(kDrawAtOnce);
  EXPECT_EQ(OpenWindowCount(), 12);
  EXPECT_EQ(WindowStackBytesUsed(), 12 * 662);

  // Marks a cell inside the window area in another colour, so that a thirteenth window drawn by
  // mistake would blank it and show up.
  WriteAt(9, 30, "left alone", 0x4E);
  const Cells before = ScreenCells();
  OpenTitleWindow(kZoomOpen);  // 7944 + 662 does not fit
  EXPECT_EQ(ScreenCells(), before);
  // The twelve earlier windows were drawn at once, so the counter is still 0 unless the refused
  // one paused.
  EXPECT_EQ(platform_.waits, 0);  // no zoom either
  EXPECT_EQ(OpenWindowCount(), 12);
  EXPECT_EQ(WindowStackBytesUsed(), 7944);

  // Closing frees 662 bytes, which brings the total to 7282 and lets one more window in. The mark
  // at row 9, column 30 disappears because the saved cells are older than it and the new window
  // blanks its inside again.
  CloseWindow();
  OpenTitleWindow(kDrawAtOnce);
  EXPECT_EQ(OpenWindowCount(), 12);
  EXPECT_EQ(WindowStackBytesUsed(), 7944);
  EXPECT_EQ(CurrentScreen().At(9, 30), (Cell{' ', 15}));
}

// --- Zoom open ---

struct Rectangle {
  // Rows and columns count from 1, and all four edges belong to the rectangle.
  int top, left, bottom, right;
  bool operator==(const Rectangle&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rectangle& r) {
  return out << "rows " << r.top << "-" << r.bottom << " columns " << r.left << "-" << r.right;
}

// The cells of `frame` that differ from `backdrop`, which must form one rectangle of blanks in
// the attribute.
Rectangle ChangedRectangle(const ScreenState& frame, const Cells& backdrop,
                           std::uint8_t attribute) {
  // Starts inside out, so the first differing cell sets all four edges. If nothing differs, it
  // stays that way, the checking loop below runs zero times, and the result matches no expected
  // rectangle.
  Rectangle box{kRows + 1, kColumns + 1, 0, 0};
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (frame.At(row, column) == backdrop[(row - 1) * kColumns + column - 1]) continue;
      box = {std::min(box.top, row), std::min(box.left, column), std::max(box.bottom, row),
             std::max(box.right, column)};
    }
  }
  // The first pass finds only the outer edges. This one checks each cell between them, so a gap,
  // or a cell with another glyph or colour, fails the test.
  for (int row = box.top; row <= box.bottom; ++row) {
    for (int column = box.left; column <= box.right; ++column) {
      EXPECT_EQ(frame.At(row, column), (Cell{' ', attribute})) << row << "," << column;
    }
  }
  return box;
}

TEST_F(ToolboxTest, ZoomShowsAGrowingBlankRectangleInsideTheBorderAndEndsAsWithoutZoom) {
  DrawBackdrop();
  const Cells backdrop = ScreenCells();
  // The same window drawn at once gives the reference picture; closing it brings back the backdrop
  // for the zoomed run.
  OpenTitleWindow(kDrawAtOnce);
  const Cells without_zoom = ScreenCells();
  CloseWindow();
  EXPECT_EQ(platform_.waits, 0);

  platform_.record_frames = true;
  const TimePoint start = platform_.now;
  OpenTitleWindow(kZoomOpen);
  EXPECT_EQ(ScreenCells(), without_zoom);

  // The inside of the window is rows 7-11, columns 21-58. The first rectangle is 3 rows by 4
  // columns; each step then adds a row above and below and three columns on either side. The rows
  // reach their limit in the second frame, and from then on only the width grows: 10, 16, 22, 28.
  // After the fifth pause the finished window follows without another one.
  const std::vector<Rectangle> expected = {
      {8, 38, 10, 41}, {7, 35, 11, 44}, {7, 32, 11, 47}, {7, 29, 11, 50}, {7, 26, 11, 53},
  };
  // Must stop the test when the count is wrong, since the loop below uses the same index for both
  // lists.
  ASSERT_EQ(platform_.frames.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "frame " << i + 1);
    EXPECT_EQ(ChangedRectangle(platform_.frames[i], backdrop, 15), expected[i]);
  }
  // One pause of 10 ms for each recorded frame, 50 ms in all.
  EXPECT_EQ(platform_.now - start, std::chrono::milliseconds(10) * expected.size());
}

TEST_F(ToolboxTest, ZoomNeedsExplode1AndAWindowOfAtLeast4By6) {
  struct Case {
    const char* name;
    int height, width, explode;
    int pauses;
  };
  const std::vector<Case> cases = {
      {"explode 2 is off", 7, 40, 2, 0},
      {"explode 0 is off", 7, 40, 0, 0},
      {"width 5", 7, 5, 1, 0},
      {"height 3", 3, 40, 1, 0},
      // The first rectangle already touches both limits: one fill, no pause.
      {"4 by 6 stops at once", 4, 6, 1, 0},
      {"4 by 12 grows sideways once", 4, 12, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AttachPlatform(platform_);
    // All cases share one platform object, so the counter is set back to count the pauses of this
    // window alone.
    platform_.waits = 0;
    OpenWindow(
        {.top = 3, .left = 10, .height = c.height, .width = c.width},
        {.attribute = 15, .style = kDoubleLineFrame, .shadow = kNoShadow, .explode = c.explode});
    // Zoom conditions decide only about the animation; the window opens in each case.
    EXPECT_EQ(OpenWindowCount(), 1);
    EXPECT_EQ(platform_.waits, c.pauses);
  }
}

// --- Adapter probe ---

TEST(AdapterProbeTest, ClassAndDisplayModeFollowTheAdapterTable) {
  struct Case {
    bool ega_active;
    int switch_setting;
    int video_mode;
    int adapter_class;
    int display_mode;
  };
  // Without an active EGA the switches are ignored and only video mode 7 matters: it gives class 0
  // and display mode 1, other modes class 2 and display mode 2. With an active EGA the video mode
  // is ignored and the switches decide: 0 gives class 2, 3 and 9 give 9, 4, 5, 10 and 11 give 10,
  // 6 gives 7, and the remaining values listed, 15 and -1 among them, give 8. Classes 7 to 10 lead
  // to display mode 3.
  const std::vector<Case> cases = {
      {false, 0, 7, 0, 1},  {false, 0, 3, 2, 2}, {false, 9, 2, 2, 2}, {false, 0, 0, 2, 2},
      {true, 0, 7, 2, 2},   {true, 0, 3, 2, 2},  {true, 1, 3, 8, 3},  {true, 2, 3, 8, 3},
      {true, 3, 3, 9, 3},   {true, 4, 3, 10, 3}, {true, 5, 3, 10, 3}, {true, 6, 3, 7, 3},
      {true, 7, 3, 8, 3},   {true, 8, 3, 8, 3},  {true, 9, 3, 9, 3},  {true, 10, 3, 10, 3},
      {true, 11, 3, 10, 3}, {true, 12, 3, 8, 3}, {true, 15, 7, 8, 3}, {true, -1, 3, 8, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "EGA " << c.ega_active << " switches " << c.switch_setting
                                    << " video mode " << c.video_mode);
    const VideoAdapter adapter{c.ega_active, c.switch_setting, c.video_mode};
    EXPECT_EQ(ProbeAdapterClass(adapter), c.adapter_class);
    EXPECT_EQ(DisplayModeForClass(ProbeAdapterClass(adapter)), c.display_mode);
  }
}

}  // namespace
