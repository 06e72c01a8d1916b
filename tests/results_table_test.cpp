// The results table: the ruled text table cell for cell, where each count stands, the pixel
// rules of the graphics variant, its pause and the wait for Enter.
#include "screens/results_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/font.h"
#include "console/power_on.h"
#include "console/screen.h"
#include "console/timing.h"
#include "program/program_state.h"
#include "tests/support/console_fixture.h"
#include "tests/support/headless.h"

namespace {

using H = HeadlessPlatform;

// Fixture for the results table. A test sets DisplayMode and AnswerTally, queues its key presses
// on the scripted platform and then calls ShowResults, which draws the table and reads keys until
// Enter. The keys have to be queued before the call, because a script that runs dry ends it with
// ScriptExhausted. Afterwards the test reads the screen back as text, as colour maps or pixel by
// pixel.
class ResultsTableTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // The counts and the display mode are program state outside the fixture. Without this reset a
    // test would see what the previous one stored, and the zero-count tests would fail.
    ResetProgramState();
  }

  // The counts of the example layout: Addition 5, 12, 3 and 107 wrong; one wrong Multiplication.
  static void SetExampleCounts() {
    // The second index is the outcome, 1 to 3 for the successful try and 4 for a wrong answer.
    // Slot 0 is only filler, so 107 lands in the WRONG ANSWERS column.
    AnswerTally[1] = {0, 5, 12, 3, 107};
    AnswerTally[3][4] = 1;
  }

  // How long the console's counted pause of n steps lasts on the virtual clock.
  TimePoint CountedPauseLength(long n) {
    // Measures by running the real pause on the fixture's clock, so the expected length follows
    // CountedPause and is not a constant repeated here.
    const TimePoint before = platform.now;
    CountedPause(n);
    const TimePoint length = platform.now - before;
    // Puts the clock back, so that measuring leaves no trace in the test that asked.
    platform.now = before;
    return length;
  }
};

// The newline right after the opening bracket is the empty row 1, so the string holds 25 newlines,
// one for each row. Operation n stands on row 8 + 2 * n: Addition on 10, Division on 16. Rows
// drops trailing blanks, so the lines here must not carry them either.
const char kExampleTable[] = R"(

                                   RESULTS
                                   -------
     ┌──────────────────╥───────────────────────────────────┬──────────┐
     │     PROBLEM      ║          CORRECT ANSWERS          │   WRONG  │
     │      TYPE        ╟───────────┬───────────┬───────────┤  ANSWERS │
     │                  ║ 1st TRY   │  2nd TRY  │   3rd TRY │          │
     ╞══════════════════╬═══════════╪═══════════╪═══════════╪══════════╡
     │  ADDITION        ║       5   │       12  │         3 │      107 │
     ├──────────────────╫───────────┼───────────┼───────────┼──────────┤
     │  SUBTRACTION     ║           │           │           │          │
     ├──────────────────╫───────────┼───────────┼───────────┼──────────┤
     │  MULTIPLICATION  ║           │           │           │        1 │
     ├──────────────────╫───────────┼───────────┼───────────┼──────────┤
     │  DIVISION        ║           │           │           │          │
     └──────────────────╨───────────┴───────────┴───────────┴──────────┘
         Press the <Enter/Return> key....







)";

// The same frame as in kExampleTable, with the count cells blank: a count of zero is not printed
// as 0.
const char kEmptyTable[] = R"(

                                   RESULTS
                                   -------
     ┌──────────────────╥───────────────────────────────────┬──────────┐
     │     PROBLEM      ║          CORRECT ANSWERS          │   WRONG  │
     │      TYPE        ╟───────────┬───────────┬───────────┤  ANSWERS │
     │                  ║ 1st TRY   │  2nd TRY  │   3rd TRY │          │
     ╞══════════════════╬═══════════╪═══════════╪═══════════╪══════════╡
     │  ADDITION        ║           │           │           │          │
     ├──────────────────╫───────────┼───────────┼───────────┼──────────┤
     │  SUBTRACTION     ║           │           │           │          │
     ├──────────────────╫───────────┼───────────┼───────────┼──────────┤
     │  MULTIPLICATION  ║           │           │           │          │
     ├──────────────────╫───────────┼───────────┼───────────┼──────────┤
     │  DIVISION        ║           │           │           │          │
     └──────────────────╨───────────┴───────────┴───────────┴──────────┘
         Press the <Enter/Return> key....







)";

// The graphics variant writes the same texts at the same cells, without the line characters
// and the hyphens; its title stands at column 40.
const char kGraphicsText[] = R"(

                                       RESULTS


           PROBLEM                 CORRECT ANSWERS              WRONG
            TYPE                                               ANSWERS
                          1st TRY      2nd TRY      3rd TRY

        ADDITION                5           12            3        107

        SUBTRACTION

        MULTIPLICATION                                               1

        DIVISION

         Press the <Enter/Return> key....







)";

// Builds the expected colour map for a screen whose cells all share one colour: a row of kColumns
// equal hex digits and a newline, kRows times, the form DumpForeground and DumpBackground are
// compared in.
std::string Uniform(char digit) {
  std::string map;
  for (int row = 0; row < kRows; ++row) map += std::string(kColumns, digit) + "\n";
  return map;
}

TEST_F(ResultsTableTest, TextVariantMatchesTheExampleLayoutCellForCell) {
  // Both text display modes must give the same characters; they differ only in the foreground
  // colour.
  for (int mode : {1, 2}) {
    SCOPED_TRACE("display mode " + std::to_string(mode));
    AttachPlatform(platform);
    ResetProgramState();
    DisplayMode = mode;
    SetColours(3, 1);  // what the screen before left
    SetExampleCounts();
    const auto tally = AnswerTally;
    platform.Press(H::Enter());
    EXPECT_EQ(ShowResults(), Step::Quit);
    EXPECT_EQ(Rows(1, 25), kExampleTable);
    EXPECT_EQ(CurrentMode(), ScreenMode::Text);
    EXPECT_EQ(AnswerTally, tally);  // the table only reads the counts
    // Display mode 2 changes only the foreground, to 15; display mode 1 sets no colour.
    EXPECT_EQ(DumpForeground(screen()), Uniform(mode == 2 ? 'F' : '3'));
    // The background 1 set before the call has to survive in both modes.
    EXPECT_EQ(DumpBackground(screen()), Uniform('1'));
  }
}

TEST_F(ResultsTableTest, AllZeroCountsShowOnlyTheFrameAndHeadings) {
  DisplayMode = 2;
  platform.Press(H::Enter());
  ShowResults();
  EXPECT_EQ(Rows(1, 25), kEmptyTable);
}

TEST_F(ResultsTableTest, EachCountEndsInTheColumnBeforeItsAnchor) {
  DisplayMode = 2;
  // Indexed by outcome, with slot 0 as filler. An anchor is the column just after the last digit:
  // the 5 in the example table stands in column 33, before anchor 34.
  const int anchors[] = {0, 34, 47, 60, 71};
  for (int operation = 1; operation <= 4; ++operation) {
    for (int outcome = 1; outcome <= 4; ++outcome) {
      SCOPED_TRACE("operation " + std::to_string(operation) + " outcome " +
                   std::to_string(outcome));
      AttachPlatform(platform);
      ResetProgramState();
      DisplayMode = 2;
      // Four different digits make a shifted or cut-off number show up in the comparison.
      AnswerTally[operation][outcome] = 1234;
      platform.Press(H::Enter());
      ShowResults();
      // The sign position, four digits ending before the anchor, the trailing blank on it.
      const int anchor = anchors[outcome];
      std::string cells;
      // Reads six cells. For operation 1 and outcome 1 that is row 10, columns 29 to 34: a blank
      // in 29, the digits in 30 to 33 and a blank in 34.
      for (int column = anchor - 5; column <= anchor; ++column)
        cells += static_cast<char>(screen().At(8 + 2 * operation, column).glyph);
      EXPECT_EQ(cells, " 1234 ");
    }
  }
}

TEST_F(ResultsTableTest, CountsTakeTheWidthOfTheirPrintedForm) {
  struct Case {
    float count;
    int outcome;
    // Equals the anchor of the outcome less the number of digits: 107 in outcome 4 gives 71 - 3 =
    // 68, and 99999 in outcome 1 gives 34 - 5 = 29.
    int first_column;  // the first digit
    std::string digits;
  };
  const Case cases[] = {
      {5, 1, 33, "5"}, {107, 4, 68, "107"}, {12, 2, 45, "12"},
      {3, 3, 59, "3"}, {1, 4, 70, "1"},     {99999, 1, 29, "99999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count) + " outcome " + std::to_string(c.outcome));
    AttachPlatform(platform);
    ResetProgramState();
    DisplayMode = 1;
    // Operation 2 is Subtraction, whose row is 8 + 2 * 2 = 12, the row read back below.
    AnswerTally[2][c.outcome] = c.count;
    platform.Press(H::Enter());
    ShowResults();
    std::string shown;
    // Takes in one cell on either side of the digits, so an extra digit or a missing blank is
    // noticed. For 107 these are columns 67 to 71.
    for (int column = c.first_column - 1; column < c.first_column + int(c.digits.size()) + 1;
         ++column)
      shown += static_cast<char>(screen().At(12, column).glyph);
    EXPECT_EQ(shown, " " + c.digits + " ");
  }
}

TEST_F(ResultsTableTest, TextVariantPausesForTheCountedPauseAndTheGraphicsVariantNot) {
  const TimePoint pause = CountedPauseLength(2000);
  // With a pause of zero length the loop below could not tell the text variant from the graphics
  // variant.
  ASSERT_GT(pause.count(), 0);
  for (int mode : {1, 2, 3}) {
    SCOPED_TRACE("display mode " + std::to_string(mode));
    AttachPlatform(platform);
    DisplayMode = mode;
    platform.Press(H::Enter());
    const TimePoint before = platform.now;
    ShowResults();
    // The comparison is exact: on the virtual clock, drawing the table and reading the waiting
    // Enter may add no time of their own.
    EXPECT_EQ(platform.now - before, mode == 3 ? TimePoint(0) : pause);
  }
}

TEST_F(ResultsTableTest, OnlyEnterLeaves) {
  const std::vector<std::string> ignored = {
      "a", " ", "y", "n", H::Esc(), H::Up(), H::Down(), H::F1(), H::Backspace(), H::Tab()};
  DisplayMode = 2;
  SetExampleCounts();
  for (const std::string& key : ignored) platform.Press(key);
  // Without an Enter the table is still waiting when the keys run out.
  EXPECT_THROW(ShowResults(), ScriptExhausted);
  // The table was drawn before the wait began, so it is still readable after the exception, and
  // the ignored keys have left no mark on it.
  EXPECT_EQ(Rows(1, 25), kExampleTable);

  // Starts the second half on a newly attached platform. The display mode and the counts are
  // program state and carry over, which is why they are not set again.
  AttachPlatform(platform);
  for (const std::string& key : ignored) platform.Press(key);
  platform.Press(H::Enter());
  EXPECT_EQ(ShowResults(), Step::Quit);
  // No key is left over, so the call did not return early on one of the ignored keys in front of
  // the Enter.
  EXPECT_EQ(platform.KeysLeft(), 0u);
  EXPECT_EQ(Rows(1, 25), kExampleTable);
}

// The graphics variant's rules, as segments between two points.
struct Segment {
  // Both end points belong to the segment. OnARule does not swap them, so x1 <= x2 and y1 <= y2
  // must hold in every entry.
  int x1, y1, x2, y2;
};
// Neighbouring coordinates form the doubled lines: y 118 and 119 under the headings, x 50 and 51,
// 190 and 191, 579 and 580. The verticals at 290 and 390 start at y 90 because they divide only
// the three tries, not the heading above them.
const Segment kRules[] = {
    {312, 42, 366, 42},  // under the title
    {50, 62, 580, 62},   {191, 90, 490, 90},  {50, 118, 580, 118}, {50, 119, 580, 119},
    {50, 146, 580, 146}, {50, 174, 580, 174}, {50, 202, 580, 202}, {50, 230, 580, 230},
    {50, 62, 50, 230},   {51, 62, 51, 230},   {190, 62, 190, 230}, {191, 62, 191, 230},
    {290, 90, 290, 230}, {390, 90, 390, 230}, {490, 62, 490, 230}, {579, 62, 579, 230},
    {580, 62, 580, 230},
};

// A horizontal rule has y1 == y2, so the range test narrows to one pixel row, and likewise for
// verticals. Where rules meet, one hit is enough: (190, 90) is left of the horizontal that starts
// at 191 but lies on the vertical at 190.
bool OnARule(int x, int y) {
  for (const Segment& s : kRules) {
    if (x >= s.x1 && x <= s.x2 && y >= s.y1 && y <= s.y2) return true;
  }
  return false;
}

// Checks every pixel: rule pixels are 15; a cell holding a character shows exactly its glyph in
// 15 on 0 (the cell is repainted whole, so no rule runs through it); everything else is 0.
void ExpectGraphicsTable(const ScreenState& screen) {
  // Both loops stop after ten wrong pixels, so a misplaced table does not bury the log under
  // thousands of failures.
  int wrong = 0;
  for (int y = 0; y < kHeightPx && wrong < 10; ++y) {
    for (int x = 0; x < kWidthPx && wrong < 10; ++x) {
      // Pixels count from 0 and cells from 1. With cells 8 wide and 14 high, pixel (312, 42)
      // belongs to row 42 / 14 + 1 = 4, column 312 / 8 + 1 = 40.
      const Cell& cell = screen.At(y / kCellHeightPx + 1, x / kCellWidthPx + 1);
      int expected = 0;
      if (cell.glyph != ' ') {
        // Bit 0x80 of a glyph row is its leftmost pixel. The shift brings the bit of the wanted
        // pixel there: for the fourth pixel, x % 8 is 3 and 0x10 << 3 gives 0x80.
        const bool lit = (GlyphRows(cell.glyph)[y % kCellHeightPx] << (x % kCellWidthPx)) & 0x80;
        expected = lit ? 15 : 0;
      } else if (OnARule(x, y)) {
        expected = 15;
      }
      if (screen.Pixel(x, y) != expected) {
        ++wrong;
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(screen.Pixel(x, y))
                      << ", expected " << expected;
      }
    }
  }
}

TEST_F(ResultsTableTest, GraphicsVariantRulesTheTableWithPixelLines) {
  DisplayMode = 3;
  SetExampleCounts();
  platform.Press(H::Enter());
  EXPECT_EQ(ShowResults(), Step::Quit);
  EXPECT_EQ(CurrentMode(), ScreenMode::Graphics);
  EXPECT_EQ(screen().palette[0], 1);  // the background: blue
  EXPECT_EQ(Rows(1, 25), kGraphicsText);
  EXPECT_EQ(DumpForeground(screen()), Uniform('F'));
  ExpectGraphicsTable(screen());
  // The ends of the rules, spelled out: the short rule under the headings, the doubled rule,
  // the verticals that start below the headings.
  for (const auto& [x, y, lit] : std::vector<std::tuple<int, int, bool>>{{312, 42, true},
                                                                         {366, 42, true},
                                                                         {311, 42, false},
                                                                         {367, 42, false},
                                                                         {191, 90, true},
                                                                         {490, 90, true},
                                                                         {190, 90, true},
                                                                         {189, 90, false},
                                                                         {491, 90, false},
                                                                         {60, 117, false},
                                                                         {60, 118, true},
                                                                         {60, 119, true},
                                                                         {60, 120, false},
                                                                         {290, 89, false},
                                                                         {290, 90, true},
                                                                         {390, 230, true},
                                                                         {390, 231, false},
                                                                         {579, 62, true},
                                                                         {581, 100, false}}) {
    // These coordinates are written out by hand and do not go through OnARule, so a mistake in
    // kRules that the full check would share can still show here.
    EXPECT_EQ(screen().Pixel(x, y), lit ? 15 : 0) << "(" << x << ", " << y << ")";
  }
}

TEST_F(ResultsTableTest, GraphicsVariantIgnoresOtherKeys) {
  DisplayMode = 3;
  SetExampleCounts();
  // The first element is spelled as a std::string because the type of a braced list in a range-for
  // is deduced from its elements, which must all agree.
  for (const std::string& key : {std::string("x"), H::Esc(), H::Up(), H::Extended(kF1Scan + 1)})
    platform.Press(key);
  EXPECT_THROW(ShowResults(), ScriptExhausted);
  EXPECT_EQ(Rows(1, 25), kGraphicsText);
  ExpectGraphicsTable(screen());
}

TEST_F(ResultsTableTest, GraphicsVariantWithZeroCountsWritesNoNumber) {
  DisplayMode = 3;
  platform.Press(H::Enter());
  ShowResults();
  for (int row : {10, 12, 14, 16}) {
    // Column 24 lies behind the longest operation name, MULTIPLICATION in columns 9 to 22, so a
    // printed 0 anywhere in the count area would be caught.
    for (int column = 24; column <= 80; ++column)
      EXPECT_EQ(screen().At(row, column).glyph, ' ') << row << ", " << column;
  }
  ExpectGraphicsTable(screen());
}

}  // namespace
