// The text screen: cursor and pending wrap, the item rule, scrolling, tabs, colours, modes.
#include "console/screen.h"

#include <gtest/gtest.h>

#include "console/power_on.h"
#include "tests/support/console_fixture.h"

namespace {

using ScreenTest = ConsoleTest;

// Exactly one full row. Written from column 1 it leaves the cursor in the pending wrap: the row
// stays, the column reads 81, and the move to the next row waits for further output. Several tests
// use it to reach that state.
const std::string k80(80, 'x');

TEST_F(ScreenTest, EightyCharactersLeaveTheCursorPendingAndANewLineMovesOnce) {
  WriteText(k80);
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(CursorColumn(), 81);
  // The new line uses up the pending wrap and does not add to it. If both moved the cursor, it
  // would stand on row 3.
  WriteLine();
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(CursorColumn(), 1);
  WriteText("y");
  EXPECT_EQ(Rows(1, 3), k80 + "\ny\n\n");
}

TEST_F(ScreenTest, ACharacterAfterThePendingWrapStartsTheNextRow) {
  WriteText(k80);
  // The wrap happens before the character is placed, so y takes column 1 of row 2 and the cursor
  // ends in column 2.
  WriteText("y");
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(CursorColumn(), 2);
  EXPECT_EQ(Rows(2, 2), "y\n");
}

TEST_F(ScreenTest, TwentyThreeFullRowsFillRowsOneToTwentyThreeWithoutScrolling) {
  // Each row stays pending until the next one is written. Row 1 holds A and row 23 holds W; the
  // last wrap is never carried out, so nothing reaches row 24.
  for (int i = 0; i < 23; ++i) WriteText(std::string(80, static_cast<char>('A' + i)));
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(DumpRow(screen(), row), std::string(80, static_cast<char>('A' + row - 1))) << row;
  }
  EXPECT_EQ(CursorRow(), 23);
  EXPECT_EQ(CursorColumn(), 81);
  EXPECT_EQ(Rows(24, 24), "\n");
}

TEST_F(ScreenTest, SeventyNineCharacterLinesOnRowsOneToTwentyThreeLeaveTheCursorOnRow24) {
  // With 79 characters column 80 stays free and no wrap is pending, so each line moves down by
  // exactly one row.
  for (int i = 0; i < 23; ++i) WriteLine(std::string(79, '#'));
  EXPECT_EQ(CursorRow(), 24);
  EXPECT_EQ(CursorColumn(), 1);
  // DumpRow gives all 80 columns with the trailing blank, while Rows drops trailing blanks.
  EXPECT_EQ(DumpRow(screen(), 1), std::string(79, '#') + " ");
}

TEST_F(ScreenTest, ANewLineOnRow24ScrollsRowsOneTo24AndKeepsRow25) {
  SetColours(7, 1);
  MoveCursor(1, 1);
  WriteText("first");
  MoveCursor(2, 1);
  WriteText("second");
  MoveCursor(25, 1);
  WriteText("status row");
  MoveCursor(24, 1);
  WriteText("bottom");
  // Changing the background just before the scroll tells the fresh row from the old cells. The
  // attribute holds the background in the high four bits: 7 on 4 is 0x47, 7 on 1 is 0x17.
  SetColours(7, 4);
  WriteLine();
  EXPECT_EQ(Rows(1, 1), "second\n");
  EXPECT_EQ(Rows(23, 25), "bottom\n\nstatus row\n");
  EXPECT_EQ(CursorRow(), 24);
  // The new row 24 is blank in the current colours.
  EXPECT_EQ(GetCell(24, 1).attribute, 0x47);
  EXPECT_EQ(GetCell(25, 1).attribute, 0x17);
}

TEST_F(ScreenTest, ANewLineOnRow25ScrollsTheWindowAndLeavesTheCursorOnRow24) {
  MoveCursor(1, 1);
  WriteText("gone");
  MoveCursor(25, 1);
  WriteText("kept");
  // Row 25 is outside the scrolling window, so the cursor cannot go further down. Rows 1 to 24
  // scroll instead, which loses the text on row 1.
  WriteLine();
  EXPECT_EQ(CursorRow(), 24);
  EXPECT_EQ(Rows(1, 1), "\n");
  EXPECT_EQ(Rows(25, 25), "kept\n");
}

TEST_F(ScreenTest, AnItemThatDoesNotFitStartsOnTheNextRow) {
  struct Case {
    int column;
    float number;
    int row_after;
    int column_after;
  };
  // " 5 " needs three columns: at column 79 only two are left.
  const Case cases[] = {{78, 5, 1, 81}, {79, 5, 2, 4}, {80, 5, 2, 4}, {1, 5, 1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE("column " + std::to_string(c.column));
    AttachPlatform(platform);
    MoveCursor(1, c.column);
    // An item is moved whole, never split, when it would fit on a row of its own. From column 78
    // it fills 78 to 80 and leaves the wrap pending at 81; from 79 it goes to columns 1 to 3 of
    // row 2, and the cursor stands in 4.
    WriteNumber(c.number);
    EXPECT_EQ(CursorRow(), c.row_after);
    EXPECT_EQ(CursorColumn(), c.column_after);
  }
}

TEST_F(ScreenTest, AnItemLongerThanARowStartsAtColumnOneAndContinues) {
  MoveCursor(3, 10);
  // No row can hold 85 characters, but the item still leaves row 3 first because it does not fit
  // behind column 10. It then fills row 4 and puts the remaining five on row 5.
  WriteText(std::string(85, 'z'));
  EXPECT_EQ(Rows(3, 5), "\n" + std::string(80, 'z') + "\nzzzzz\n");
}

TEST_F(ScreenTest, AnItemLongerThanARowAtColumnOneStartsWhereItStands) {
  MoveCursor(3, 1);
  // Already at column 1, so moving to a new row would gain nothing: the text fills row 3 and runs
  // on into row 4.
  WriteText(std::string(85, 'z'));
  EXPECT_EQ(Rows(2, 5), "\n" + std::string(80, 'z') + "\nzzzzz\n\n");
}

TEST_F(ScreenTest, ScrollingTheGraphicsScreenClearsTheNewRow24sPixels) {
  SetScreenMode(ScreenMode::Graphics);
  for (int y = 0; y < 25 * 14; ++y) {
    // A step of 7 against cells 8 pixels wide touches each pixel column of a cell somewhere along
    // the row, at a seventh of the work.
    for (int x = 0; x < 640; x += 7) SetPixel(x, y, 9);
  }
  MoveCursor(24, 1);
  WriteLine();
  for (int y = 0; y < 25 * 14; ++y) {
    // Rows 1-23 hold what rows 2-24 held, row 24 is blank, row 25 stands.
    const int expected = y / 14 + 1 == 24 ? 0 : 9;
    for (int x = 0; x < 640; x += 7) ASSERT_EQ(screen().Pixel(x, y), expected) << x << "," << y;
  }
}

TEST_F(ScreenTest, EmptyTextWritesNothingEvenWhenPending) {
  WriteText(k80);
  // An empty item must not carry out the pending wrap; otherwise the cursor would stand at row 2,
  // column 1.
  WriteText("");
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(CursorColumn(), 81);
}

TEST_F(ScreenTest, TabToColumn) {
  struct Case {
    int start_column;
    int target;
    int row_after;
    int column_after;
  };
  // A target equal to the current column moves nothing. Targets above 80 are reduced, 81 to 1 and
  // 100 to 20, and 0 counts as column 1.
  const Case cases[] = {
      {5, 20, 1, 20}, {20, 20, 1, 20}, {25, 20, 2, 20},  // behind the cursor: next row
      {1, 0, 1, 1},   {1, 81, 1, 1},   {1, 100, 1, 20},  // wraps modulo 80
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.start_column) + " to " + std::to_string(c.target));
    AttachPlatform(platform);
    MoveCursor(1, c.start_column);
    TabToColumn(c.target);
    EXPECT_EQ(CursorRow(), c.row_after);
    EXPECT_EQ(CursorColumn(), c.column_after);
  }
}

TEST_F(ScreenTest, TabToColumnWritesRealBlanksOverWhatWasThere) {
  MoveCursor(2, 1);
  WriteText(std::string(30, '.'));
  MoveCursor(1, 25);
  TabToColumn(20);  // behind the cursor: new line, 19 blanks
  // The 19 blanks replace columns 1 to 19, and 11 of the 30 dots remain from column 20 on.
  EXPECT_EQ(Rows(2, 2), std::string(19, ' ') + std::string(11, '.') + "\n");
  EXPECT_EQ(CursorColumn(), 20);
}

TEST_F(ScreenTest, TabToColumnFromThePendingWrapMakesANewLine) {
  WriteText(k80);
  // Column 81 is already behind the target, so one new line is made, and the pending wrap adds no
  // second one.
  TabToColumn(5);
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(CursorColumn(), 5);
}

TEST_F(ScreenTest, WriteBlanksCountsModulo80AndIgnoresNegatives) {
  // 81 blanks reduce to one, which ends in column 2; 0 and -5 write nothing.
  const std::pair<int, int> cases[] = {{3, 4}, {0, 1}, {-5, 1}, {81, 2}};
  for (auto [count, column_after] : cases) {
    SCOPED_TRACE(count);
    MoveCursor(1, 1);
    WriteBlanks(count);
    EXPECT_EQ(CursorColumn(), column_after);
  }
}

TEST_F(ScreenTest, ClearScreenUsesTheCurrentAttributeAndHomesTheCursor) {
  SetColours(3, 1);
  MoveCursor(10, 10);
  ClearScreen();
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(CursorColumn(), 1);
  for (const Cell& cell : screen().cells) {
    // The inner brackets keep the macro from taking the comma in the braces as a separator between
    // its arguments.
    ASSERT_EQ(cell, (Cell{' ', 0x13}));
  }
}

TEST_F(ScreenTest, SetColoursKeepsTheBackgroundWhenGivenOnlyAForeground) {
  SetColours(3, 1);
  SetColours(7);
  EXPECT_EQ(CurrentAttribute(), 0x17);
  SetColours(18, 9);  // blink bit, background modulo 8
  // 18 is 16 + 2: the 16 becomes the blink bit 0x80 and 2 the colour. Background 9 becomes 1, so
  // the attribute is 0x92.
  EXPECT_EQ(CurrentAttribute(), 0x80 | 0x12);
}

TEST_F(ScreenTest, ArgumentsOutOfRangeAreIllegalFunctionCalls) {
  // The place set here has to come back in each Failure, next to code 5.
  SetFailurePlace(42);
  // Runs one call that must throw a Failure. A call that returns is reported too, so a missing
  // range check cannot pass unnoticed.
  auto expect_failure = [](auto call, const char* what) {
    SCOPED_TRACE(what);
    try {
      call();
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code, 5);
      EXPECT_EQ(failure.place, 42);
    }
  };
  expect_failure([] { MoveCursor(0, 1); }, "row 0");
  expect_failure([] { MoveCursor(26, 1); }, "row 26");
  expect_failure([] { MoveCursor(1, 81); }, "column 81");
  expect_failure([] { SetColours(32); }, "foreground 32");
  expect_failure([] { SetColours(7, 16); }, "background 16");
  expect_failure([] { SetColours(-1); }, "foreground -1");
  // The limits depend on the mode: the text screen takes foregrounds up to 31, the graphics screen
  // refuses 16. The mode is therefore changed only after the text cases.
  SetScreenMode(ScreenMode::Graphics);
  expect_failure([] { SetColours(16); }, "graphics foreground 16");
  expect_failure([] { SetColours(15, 64); }, "graphics background value 64");
}

TEST_F(ScreenTest, SetScreenModeToTheModeInForceChangesNothing) {
  SetColours(3, 1);
  WriteText("kept");
  // A repeated request must not run the clearing that a real change of mode does, or the text, the
  // colours and the cursor position would be lost.
  SetScreenMode(ScreenMode::Text);
  EXPECT_EQ(Rows(1, 1), "kept\n");
  EXPECT_EQ(CurrentAttribute(), 0x13);
  EXPECT_EQ(CursorColumn(), 5);
}

TEST_F(ScreenTest, ChangingModeClearsAndSetsTheModesDefaults) {
  SetColours(3, 1);
  WriteText("gone");
  SetScreenMode(ScreenMode::Graphics);
  EXPECT_EQ(screen().mode, ScreenMode::Graphics);
  EXPECT_EQ(ForegroundColour(), 15);
  EXPECT_EQ(screen().palette[0], 0);
  EXPECT_EQ(Rows(1, 1), "\n");
  SetColours(15, 1);
  EXPECT_EQ(screen().palette[0], 1);  // the background is palette entry 0
  // The way back to text also resets the palette, so the background 1 stored in entry 0 does not
  // show through on the text screen.
  SetScreenMode(ScreenMode::Text);
  EXPECT_EQ(CurrentAttribute(), 0x07);
  EXPECT_EQ(screen().palette[0], 0);
  EXPECT_EQ(screen().palette[6], 20);
}

TEST_F(ScreenTest, WritingOnTheGraphicsScreenRepaintsTheWholeCell) {
  SetScreenMode(ScreenMode::Graphics);
  // Row 2, column 2 covers y 14 to 27 and x 8 to 15, which is exactly the area filled here.
  // Writing a blank there must set all of it to 0.
  for (int y = 14; y < 28; ++y) {
    for (int x = 8; x < 16; ++x) SetPixel(x, y, 9);
  }
  MoveCursor(2, 2);
  WriteText(" ");
  for (int y = 14; y < 28; ++y) {
    for (int x = 8; x < 16; ++x) ASSERT_EQ(screen().Pixel(x, y), 0) << x << "," << y;
  }
}

TEST_F(ScreenTest, NumberTextAndThePrintTextsTrailingBlank) {
  // NumberText gives the sign position and the digits. The blank after the number is added by
  // WriteNumber, which is why 5 and -3.25 stand apart on the row.
  EXPECT_EQ(NumberText(5), " 5");
  WriteNumber(5);
  WriteNumberLine(-3.25f);
  EXPECT_EQ(Rows(1, 1), " 5 -3.25\n");
  EXPECT_EQ(CursorRow(), 2);
}

TEST_F(ScreenTest, EndProgramRestoresTheTextScreenAndEndsWithStatusZero) {
  SetScreenMode(ScreenMode::Graphics);
  SetColours(15, 1);
  try {
    // EndProgram leaves by throwing ProgramEnd, so the line after it is reached only if it wrongly
    // returns.
    EndProgram();
    FAIL() << "EndProgram returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_EQ(screen().mode, ScreenMode::Text);
  EXPECT_EQ(screen().palette[0], 0);
  EXPECT_TRUE(screen().cursor_visible);
  EXPECT_GE(platform.silences, 1);
}

}  // namespace
