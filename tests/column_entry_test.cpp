// Column answer entry: digits from the right into columns 44, 43 and 42 of row 13, Enter or the
// third digit ends it, every other key is ignored.
#include "drills/column_entry.h"

#include <gtest/gtest.h>

#include "drills/drill_steps.h"
#include "program/program_state.h"
#include "tests/support/console_fixture.h"

namespace {

using H = HeadlessPlatform;

class ColumnEntryTest : public ConsoleTest {
 protected:
  void SetUp() override {
    platform = HeadlessPlatform();
    ConsoleTest::SetUp();
    ResetProgramState();
    // A marked answer row shows any cell the entry writes besides its digits.
    MoveCursor(13, 30);
    WriteText("..........................");  // columns 30-55
    MoveCursor(1, 1);
    SetColours(15, 1);
  }
  std::string AnswerColumns() const { return DumpRow(screen(), 13).substr(29, 26); }
};

TEST_F(ColumnEntryTest, DigitsFillTheColumnsFromTheRight) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    float answer;
    std::string row_13;  // columns 30-55
  };
  const Case cases[] = {
      {"3 2 1 ends by itself", {"3", "2", "1"}, 123, "............123..........."},
      {"7 Enter", {"7", H::Enter()}, 7, "..............7..........."},
      {"0 5 Enter", {"0", "5", H::Enter()}, 50, ".............50..........."},
      {"5 0 Enter shows 05", {"5", "0", H::Enter()}, 5, ".............05..........."},
      {"Enter alone", {H::Enter()}, 0, ".........................."},
      {"other keys change nothing",
       {"a", "Y", H::Backspace(), H::Esc(), H::Tab(), " ", "-", H::Left(), H::Up(), H::Down(),
        H::F1(), "4", H::Del(), H::Enter()},
       4,
       "..............4..........."},
      {"0 0 0", {"0", "0", "0"}, 0, "............000..........."},
      {"9 9 9", {"9", "9", "9"}, 999, "............999..........."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (const std::string& key : c.keys) platform.Press(key);
    platform.Press("8");  // the key after the entry, for whatever reads next
    const ScreenState before = screen();

    ColumnAnswerEntry();

    EXPECT_EQ(Answer, c.answer);
    EXPECT_EQ(AnswerColumns(), c.row_13);
    EXPECT_EQ(CursorRow(), 14);
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(platform.KeysLeft(), 1u);
    for (int row = 1; row <= kRows; ++row) {
      if (row != 13) {
        EXPECT_EQ(DumpRow(screen(), row), DumpRow(before, row)) << "row " << row;
      }
    }
    // The digits are written in the colour in force; the cursor stays hidden.
    for (int column = 42; column <= 44; ++column) {
      if (screen().At(13, column).glyph != '.') {
        EXPECT_EQ(screen().At(13, column).attribute, 0x1F);
      }
    }
    EXPECT_FALSE(screen().cursor_visible);
  }
}

TEST_F(ColumnEntryTest, WaitsForKeysWithoutPolling) {
  platform.Press("7");
  platform.Press(H::Enter());
  ColumnAnswerEntry();
  // One wait for each key: the entry blocks in the platform instead of asking again and again.
  EXPECT_LE(platform.waits, 2);
}

TEST_F(ColumnEntryTest, KeysTypedAheadAreTakenInOrder) {
  platform.TypeAhead("12");
  platform.Press(H::Enter());
  ColumnAnswerEntry();
  EXPECT_EQ(Answer, 21);
}

TEST_F(ColumnEntryTest, TheDrillsTakeItOnlyWithEntryStyle2AndNeverInDivision) {
  struct Case {
    const char* name;
    const DrillSteps* steps;
    float entry_style;
    bool column_entry;
  };
  const Case cases[] = {
      {"addition, 2", &kAdditionDrill, 2, true},
      {"subtraction, 2", &kSubtractionDrill, 2, true},
      {"multiplication, 2", &kMultiplicationDrill, 2, true},
      {"division, 2", &kDivisionDrill, 2, false},
      {"addition, 1", &kAdditionDrill, 1, false},
      {"multiplication, 0", &kMultiplicationDrill, 0, false},
      {"subtraction, 2.5", &kSubtractionDrill, 2.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    EntryStyle = c.entry_style;
    // A typed line would show "1" at its prompt; column entry shows it in column 44.
    platform.Press("1");
    platform.Press(H::Enter());
    TakeAnswer(*c.steps);
    EXPECT_EQ(Answer, 1);
    EXPECT_EQ(screen().At(13, 44).glyph == '1', c.column_entry);
  }
}

}  // namespace
