// Golden screens of one try of each drill in the plain and the colour style: the problem's
// drawing with the answer entered, text and colours, columns 31 to 60 as the problem is laid out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/power_on.h"
#include "console/screen.h"
#include "drills/drill_steps.h"
#include "program/program_state.h"
#include "tests/support/console_fixture.h"

namespace {

// The window is 11 rows by 30 columns, both ends included. A new row in kTryCases needs maps of
// that size, and a drawing that reaches past these limits fails BlankOutsideTheWindow instead of
// being cut off unnoticed.
constexpr int kFirstRow = 3;
constexpr int kLastRow = 13;
constexpr int kFirstColumn = 31;
constexpr int kLastColumn = 60;

// The lines of a dump (one per row, as the dumps write them).
std::vector<std::string> Lines(const std::string& dump) {
  // A line counts only once its '\n' is found, so text after the last newline is dropped. An empty
  // line is kept as an empty string, which keeps index row - 1 in step with the screen row.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = dump.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(dump.substr(start, end - start));
  }
  return lines;
}

// Columns 31-60 of rows 3-13 of a one-byte-a-cell map.
std::string MapWindow(const std::string& map) {
  const std::vector<std::string> lines = Lines(map);
  std::string out;
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    // Rows and columns count from 1 but string indexes from 0, so column 31 is index 30 and the
    // slice is 60 - 31 + 1 = 30 characters. The map's lines must have their full width: substr
    // throws if a line is shorter than 30 characters.
    out += lines[row - 1].substr(kFirstColumn - 1, kLastColumn - kFirstColumn + 1) + "\n";
  }
  return out;
}

// The same window of the text, each row with its trailing blanks removed.
std::string TextWindow(const ScreenState& screen) {
  std::string out;
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    std::string line;
    for (int column = kFirstColumn; column <= kLastColumn; ++column) {
      line += static_cast<char>(screen.At(row, column).glyph);
    }
    // On a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line
    // is erased and the row becomes an empty line. Glyph 0xF6 is then replaced by the two UTF-8
    // bytes of the sign, neither of which is 0xF6, so the replacing loop comes to an end.
    line.erase(line.find_last_not_of(' ') + 1);
    // The division sign is the only glyph here beyond ASCII.
    for (std::size_t at; (at = line.find('\xF6')) != std::string::npos;) line.replace(at, 1, "÷");
    out += line + "\n";
  }
  return out;
}

// Looks at glyphs only; colours outside the window are not its concern. A cell must hold a space
// to count as blank. Row 14, where most answers leave the cursor, is outside, so a verdict written
// too early would be caught here.
bool BlankOutsideTheWindow(const ScreenState& screen) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const bool inside =
          row >= kFirstRow && row <= kLastRow && column >= kFirstColumn && column <= kLastColumn;
      if (!inside && screen.At(row, column).glyph != ' ') return false;
    }
  }
  return true;
}

// The foreground map of a window in which no colour was set, in the form MapWindow returns. The 30
// has to stay equal to the window's width, kLastColumn - kFirstColumn + 1.
const std::string kAllSevens = [] {
  std::string map;
  for (int row = kFirstRow; row <= kLastRow; ++row) map += std::string(30, '7') + "\n";
  return map;
}();

// One problem, the keys that answer it and the screen they must leave. The drill is chosen by the
// steps pointer alone.
struct TryCase {
  const char* name;
  const DrillSteps* steps;
  int display_mode;
  float entry_style;
  float problem_number;
  float first_operand;
  float second_operand;
  // Only the division rows give a value here; the others leave it 0.
  float quotient;
  // With entry style 2 the digits go in from the units up, so "231" enters 132, and no Enter
  // follows the third digit. Typed lines end in '\r'. Division takes a typed line in either style,
  // as its rows with entry style 2 show.
  std::string keys;
  float answer;
  int cursor_row;  // where the answer leaves the cursor, column 1
  // Rows 3 to 13 as TextWindow returns them. A newline straight after the opening parenthesis is
  // therefore an empty row 3; colour-style multiplication has its heading there instead.
  std::string text;
  // One hexadecimal digit a cell, and written blanks count too: in the division row the nine A
  // cells are the seven characters of "What is" and two blanks after it.
  std::string foreground;  // display mode 1: every cell stays 7 on 0
};

// The screen is cleared in 7 on 1 (colour styles) or 7 on 0 (plain), so the map shows every cell
// the drawing writes and the colour it writes it in.
const TryCase kTryCases[] = {
    {"addition, colour style, column entry", &kAdditionDrill, 2, 2, 3, 47, 85, 0, "231", 132, 14,
     R"(

   PROBLEM # 3




  What is   47
          + 85
           ----
           132
)",
     R"(777777777777777777777777777777
777777777777777777777777777777
777DDDDDDDDDEEE777777777777777
777777777777777777777777777777
777777777777777777777777777777
777777777777777777777777777777
777777777777777777777777777777
7AAAAAAAAAAFFFF777777777777777
7777777777FFFFF777777777777777
77777777777FFFF777777777777777
77777777777FFF7777777777777777
)"},
    {"addition, plain style, typed answer", &kAdditionDrill, 1, 1, 3, 47, 85, 0, "132\r", 132, 14,
     R"(

   PROBLEM # 3




 What is    47
          + 85
           ----
            132
)",
     ""},
    {"subtraction, colour style, one-digit second number", &kSubtractionDrill, 2, 2, 1, 215, 7, 0,
     "802", 208, 14,
     R"(

  PROBLEM # 1




What is    215
         -   7
          ----
           208
)",
     R"(777777777777777777777777777777
777777777777777777777777777777
77DDDDDDDDDEEE7777777777777777
777777777777777777777777777777
777777777777777777777777777777
777777777777777777777777777777
777777777777777777777777777777
AAAAAAAAAAFFFFF777777777777777
777777777FFFFFF777777777777777
7777777777FFFF7777777777777777
77777777777FFF7777777777777777
)"},
    {"subtraction, colour style, two-digit second number", &kSubtractionDrill, 2, 1, 12, 215, 38, 0,
     "177\r", 177, 14,
     R"(

  PROBLEM # 12




What is    215
         -  38
          ----
            177
)",
     R"(777777777777777777777777777777
777777777777777777777777777777
77DDDDDDDDDEEEE777777777777777
777777777777777777777777777777
777777777777777777777777777777
777777777777777777777777777777
777777777777777777777777777777
AAAAAAAAAAFFFFF777777777777777
777777777FFFFFF777777777777777
7777777777FFFF7777777777777777
77777777777FFFF777777777777777
)"},
    // 10 is the smallest second number with two digits: one blank after the minus sign, as for 38.
    {"subtraction, colour style, second number exactly 10", &kSubtractionDrill, 2, 1, 12, 215, 10,
     0, "205\r", 205, 14,
     R"(

  PROBLEM # 12




What is    215
         -  10
          ----
            205
)",
     R"(777777777777777777777777777777
777777777777777777777777777777
77DDDDDDDDDEEEE777777777777777
777777777777777777777777777777
777777777777777777777777777777
777777777777777777777777777777
777777777777777777777777777777
AAAAAAAAAAFFFFF777777777777777
777777777FFFFFF777777777777777
7777777777FFFF7777777777777777
77777777777FFFF777777777777777
)"},
    {"subtraction, plain style, one-digit second number", &kSubtractionDrill, 1, 1, 1, 215, 7, 0,
     "208\r", 208, 14,
     R"(

  PROBLEM # 1




What is    215
         -   7
          ----
            208
)",
     ""},
    {"subtraction, plain style, two-digit second number", &kSubtractionDrill, 1, 2, 1, 215, 38, 0,
     "771", 177, 14,
     R"(

  PROBLEM # 1




What is    215
         -  38
          ----
           177
)",
     ""},
    {"multiplication, colour style, column entry", &kMultiplicationDrill, 2, 2, 2, 17, 8, 0, "631",
     136, 14,
     R"(   PROBLEM # 2






 What is    17
          x  8
          -----
           136
)",
     R"(777DDDDDDDDDEEE777777777777777
777777777777777777777777777777
777777777777777777777777777777
777777777777777777777777777777
777777777777777777777777777777
777777777777777777777777777777
777777777777777777777777777777
7AAAAAAAAAAFFFF777777777777777
7777777777FFFFF777777777777777
7777777777FFFFF777777777777777
77777777777FFF7777777777777777
)"},
    {"multiplication, plain style, typed answer", &kMultiplicationDrill, 1, 1, 2, 17, 8, 0, "136\r",
     136, 14,
     R"(

   PROBLEM # 2




 What is    17
          x  8
          -----
      136
)",
     ""},
    {"division, colour style", &kDivisionDrill, 2, 2, 4, 120, 6, 20, "20\r", 20, 8,
     R"(

   PROBLEM # 4

 What is   120  ÷  6 = 20






)",
     R"(777777777777777777777777777777
777777777777777777777777777777
777DDDDDDDDDEEE777777777777777
777777777777777777777777777777
7AAAAAAAAAFFFFFFFFFFFFFFF77777
777777777777777777777777777777
777777777777777777777777777777
777777777777777777777777777777
777777777777777777777777777777
777777777777777777777777777777
777777777777777777777777777777
)"},
    {"division, EGA style as the colour style", &kDivisionDrill, 3, 1, 4, 120, 6, 20, "20\r", 20, 8,
     R"(

   PROBLEM # 4

 What is   120  ÷  6 = 20






)",
     R"(777777777777777777777777777777
777777777777777777777777777777
777DDDDDDDDDEEE777777777777777
777777777777777777777777777777
7AAAAAAAAAFFFFFFFFFFFFFFF77777
777777777777777777777777777777
777777777777777777777777777777
777777777777777777777777777777
777777777777777777777777777777
777777777777777777777777777777
777777777777777777777777777777
)"},
    {"division, plain style, one column further left", &kDivisionDrill, 1, 2, 4, 120, 6, 20, "20\r",
     20, 8,
     R"(

   PROBLEM # 4

 What is  120  ÷  6 = 20






)",
     ""},
};

class DrillScreenTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ResetProgramState();
  }
};

TEST_F(DrillScreenTest, OneTryAsThePupilSeesIt) {
  for (const TryCase& c : kTryCases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole table, so the console and the variables below are set again
    // for each row; otherwise a row would start from what the one before it left.
    AttachPlatform(platform);
    DisplayMode = c.display_mode;
    EntryStyle = c.entry_style;
    ProblemNumber = c.problem_number;
    FirstOperand = c.first_operand;
    SecondOperand = c.second_operand;
    Quotient = c.quotient;
    // Must come before draw_problem, which clears the screen in the colours current at that
    // moment.
    SetColours(7, c.display_mode == 1 ? 0 : 1);
    platform.Type(c.keys);

    // The steps are called directly, not through RunDrill, so no problem count is asked for and no
    // verdict, tone or pause follows to disturb the screen.
    c.steps->draw_problem();
    TakeAnswer(*c.steps);

    EXPECT_EQ(Answer, c.answer);
    // The answer must use up exactly the row's keys. Column entry that stopped after two digits,
    // or a typed line that left its Enter behind, would show here.
    EXPECT_EQ(platform.KeysLeft(), 0u);
    EXPECT_EQ(TextWindow(screen()), c.text);
    EXPECT_TRUE(BlankOutsideTheWindow(screen()));
    // The verdict is written from this position, so it must be column 1 of the right row: 14, or 8
    // for division.
    EXPECT_EQ(CursorRow(), c.cursor_row);
    EXPECT_EQ(CursorColumn(), 1);
    // Builds the dump of a screen with a single background: each row is kColumns digits and a
    // newline. With 80 columns the newlines belong at indexes 80, 161, 242 and so on, hence the
    // step of kColumns + 1. The comparison covers the whole screen, not just the window.
    const std::string background(kRows * (kColumns + 1), c.display_mode == 1 ? '0' : '1');
    std::string expected_background = background;
    for (std::size_t at = kColumns; at < expected_background.size(); at += kColumns + 1) {
      expected_background[at] = '\n';
    }
    EXPECT_EQ(DumpBackground(screen()), expected_background);
    if (c.display_mode == 1) {
      // The plain style sets no colour at all.
      EXPECT_EQ(MapWindow(DumpForeground(screen())), kAllSevens);
      EXPECT_EQ(ForegroundColour(), 7);
    } else {
      EXPECT_EQ(MapWindow(DumpForeground(screen())), c.foreground);
      // The messages that follow are written in colour 15.
      EXPECT_EQ(ForegroundColour(), 15);
    }
  }
}

TEST_F(DrillScreenTest, EveryTryIsDrawnAfreshWithoutTheEarlierAnswer) {
  DisplayMode = 2;
  ProblemNumber = 1;
  FirstOperand = 47;
  SecondOperand = 85;
  platform.TypeLine("999");
  kAdditionDrill.draw_problem();
  TakeAnswer(kAdditionDrill);
  // TakeAnswer has left the cursor at column 1 of row 14, so the message lands there, below the
  // 999 on row 13. The second drawing has both to remove.
  WriteLine("Sorry, You were wrong!");
  kAdditionDrill.draw_problem();
  // Blank rows are dumped as bare newlines, so this says that answer and message are gone, while
  // the next check says that the same problem is back in its place.
  EXPECT_EQ(Rows(13, 14), "\n\n");
  EXPECT_EQ(Rows(10, 12),
            "                                What is   47\n"
            "                                        + 85\n"
            "                                         ----\n");
}

}  // namespace
