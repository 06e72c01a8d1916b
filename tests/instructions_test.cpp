// The instructions question and page: the question in both styles, which answers skip the page,
// the page in both styles with its colours, and Enter as the only way on.
#include "screens/instructions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/power_on.h"
#include "console/screen.h"
#include "program/program_state.h"
#include "tests/support/console_fixture.h"
#include "tests/support/headless.h"

namespace {

using H = HeadlessPlatform;

// Each row of a map is kColumns characters and a newline, and rows count from 1: with 80 columns,
// row 12 starts at 11 * 81 = 891. The newline is left out of the result.
std::string MapRow(const std::string& map, int row) {
  return map.substr((row - 1) * (kColumns + 1), kColumns);
}

class InstructionsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // The program's settings, DisplayMode among them, are global, so they are reset to keep one
    // test from affecting the next.
    ResetProgramState();
  }

  // The console as the title screen leaves it: 7 on 0 in display mode 1, 3 on blue otherwise.
  void ComeFromTitle(int mode) {
    AttachPlatform(platform);
    DisplayMode = mode;
    if (mode != 1) SetColours(3, 1);
  }
};

// All 25 rows as Rows returns them, with the blanks at the end of a row dropped. The comparison is
// character for character, spelling included, so a change to the page's text has to be made here
// and in kPlainPage too.
const char kColouredPage[] = R"(                        *** INSTRUCTIONS ***

(1) Select the type of problems. There are four from the main menu.

(2) Choose the number of problems you want to do.

(3) Return to the main menu for another catagory or to end the tutorial.


PRESS THE ENTER KEY FOR THE MAIN MENU.















)";

// Differs from the coloured page in the numbering style and in the prompt, which stands on row 15
// instead of row 10.
const char kPlainPage[] = R"(                        *** INSTRUCTIONS ***

1. Select the type of problems. There are four from the main menu.

2. Choose the number of problems you want to do.

3. Return to the main menu for another catagory or to end the tutorial.







PRESS THE ENTER KEY FOR THE MAIN MENU.










)";

TEST_F(InstructionsTest, QuestionAtRow12Column4InBothStyles) {
  for (int mode : {1, 2, 3}) {
    SCOPED_TRACE("display mode " + std::to_string(mode));
    ComeFromTitle(mode);
    // Keys are queued before the call, because ShowInstructions reads them while it runs.
    platform.TypeLine("n");  // leaves the question on the screen
    EXPECT_EQ(ShowInstructions(), Step::MainMenu);
    EXPECT_EQ(Rows(1, 25), std::string(11, '\n') + "   WOULD YOU LIKE INSTRUCTIONS [Y/N]? n\n" +
                               std::string(13, '\n'));
    const std::string foreground = DumpForeground(screen());
    if (mode == 1) {
      EXPECT_EQ(MapRow(foreground, 12), std::string(80, '7'));
    } else {
      // 3 for the words, 11 for the brackets, 7 for Y and N, 5 for the slash; the question mark
      // and the answer keep the last colour, 11.
      EXPECT_EQ(MapRow(foreground, 12),
                std::string(31, '3') + "B757B" + "BBB" + std::string(41, '3'));
      EXPECT_EQ(MapRow(DumpBackground(screen()), 12), std::string(80, '1'));
    }
  }
}

TEST_F(InstructionsTest, OnlyAPlainNSkipsThePage) {
  struct Case {
    std::string answer;
    bool shows_page;
  };
  const Case cases[] = {
      {"n", false}, {"N", false}, {"no", true}, {"NO", true}, {"", true},
      {"Y", true},  {"y", true},  {"nn", true}, {"x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("answer \"" + c.answer + "\"");
    ComeFromTitle(2);
    platform.TypeLine(c.answer);
    // Enter is queued only when the page should appear. A page shown by mistake would run out of
    // keys, and one wrongly skipped would leave the Enter behind for the KeysLeft check.
    if (c.shows_page) platform.Press(H::Enter());
    EXPECT_EQ(ShowInstructions(), Step::MainMenu);
    EXPECT_EQ(platform.KeysLeft(), 0u);
    // Row 10 holds the prompt on the coloured page and is blank while only the question is on the
    // screen.
    EXPECT_EQ(DumpRow(screen(), 10).substr(0, 5), c.shows_page ? "PRESS" : "     ");
  }
}

TEST_F(InstructionsTest, ColouredPage) {
  for (int mode : {2, 3}) {
    SCOPED_TRACE("display mode " + std::to_string(mode));
    ComeFromTitle(mode);
    platform.TypeLine("Y");
    platform.Press(H::Enter());
    EXPECT_EQ(ShowInstructions(), Step::MainMenu);
    EXPECT_EQ(Rows(1, 25), kColouredPage);
    // The page is cleared in the question's last colour, 11, and every piece sets only its
    // foreground.
    const std::string foreground = DumpForeground(screen());
    // The three stars on each side have a colour each, mirrored: 10, 5, 3 and then 3, 5, 10. The
    // 14 columns of 7 are the title with a blank at either end.
    EXPECT_EQ(MapRow(foreground, 1),
              std::string(24, 'B') + "A53" + std::string(14, '7') + "35A" + std::string(36, 'B'));
    // The brackets and the blank after them are 5, the digit 11 and the sentence 15. The rest of
    // the row keeps the 11 it was cleared in.
    EXPECT_EQ(MapRow(foreground, 3), "5B55" + std::string(63, 'F') + std::string(13, 'B'));
    EXPECT_EQ(MapRow(foreground, 5), "5B55" + std::string(45, 'F') + std::string(31, 'B'));
    EXPECT_EQ(MapRow(foreground, 7), "5B55" + std::string(68, 'F') + std::string(8, 'B'));
    EXPECT_EQ(MapRow(foreground, 10), std::string(38, 'D') + std::string(42, 'B'));
    EXPECT_EQ(MapRow(foreground, 2), std::string(80, 'B'));
    EXPECT_EQ(DumpBackground(screen()), [] {
      std::string map;
      for (int row = 0; row < kRows; ++row) map += std::string(kColumns, '1') + "\n";
      return map;
    }());
  }
}

TEST_F(InstructionsTest, PlainPage) {
  ComeFromTitle(1);
  // Any answer but a single n leads to the page, so "yes" does as well as "Y".
  platform.TypeLine("yes");
  platform.Press(H::Enter());
  EXPECT_EQ(ShowInstructions(), Step::MainMenu);
  EXPECT_EQ(Rows(1, 25), kPlainPage);
  for (int row = 1; row <= kRows; ++row) {
    EXPECT_EQ(MapRow(DumpForeground(screen()), row), std::string(80, '7')) << "row " << row;
    EXPECT_EQ(MapRow(DumpBackground(screen()), row), std::string(80, '0')) << "row " << row;
  }
}

TEST_F(InstructionsTest, OnlyEnterLeavesThePage) {
  const std::vector<std::string> ignored = {"a",       "N",       " ",     H::Esc(), H::Up(),
                                            H::Down(), H::Left(), H::F1(), H::Esc(), H::Backspace(),
                                            H::Tab()};
  ComeFromTitle(2);
  platform.TypeLine("");
  for (const std::string& key : ignored) platform.Press(key);
  // With no Enter in the queue the page goes on asking for keys until the script runs out, and the
  // exception is the proof that none of the ignored keys ended it.
  EXPECT_THROW(ShowInstructions(), ScriptExhausted);  // still on the page
  EXPECT_EQ(Rows(1, 25), kColouredPage);

  // The exception cut the first call short, so the second run starts again from the title's state.
  // The same keys followed by Enter must now return, with the page unchanged and no key left over.
  ComeFromTitle(2);
  platform.TypeLine("");
  for (const std::string& key : ignored) platform.Press(key);
  platform.Press(H::Enter());
  EXPECT_EQ(ShowInstructions(), Step::MainMenu);
  EXPECT_EQ(platform.KeysLeft(), 0u);
  EXPECT_EQ(Rows(1, 25), kColouredPage);
}

}  // namespace
