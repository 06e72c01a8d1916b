// The keyboard through the headless platform: key polling, the line editor's keys and what a typed
// line shows on the screen.
#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/power_on.h"
#include "console/screen.h"
#include "console/timing.h"
#include "tests/support/console_fixture.h"
#include "tests/support/headless.h"

namespace {

using H = HeadlessPlatform;

using KeyboardTest = ConsoleTest;

// ---------------------------------------------------------------------------------------------
// Single keys.

TEST_F(KeyboardTest, PollKeyWithNothingWaitingReturnsAtOnceEveryTime) {
  const TimePoint before = platform.Now();
  // ASSERT stops at the first poll that returns something, so a broken PollKey gives one message
  // naming the poll and not a thousand.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(PollKey(), "") << "poll " << i;
  EXPECT_EQ(platform.Now(), before);  // no time passed: it never waited
}

TEST_F(KeyboardTest, PollKeyGivesKeysOldestFirstAsPcKeyTexts) {
  platform.TypeAhead("Y");
  platform.Press(H::Up());
  platform.Press(H::Down());
  platform.Press(H::Enter());
  EXPECT_EQ(PollKey(), "Y");
  // The explicit length 2 is needed. The text of an arrow key starts with a zero byte, and a
  // std::string built from the bare literal would end there and come out empty, which is PollKey's
  // answer for no key.
  EXPECT_EQ(PollKey(), std::string("\0H", 2));
  EXPECT_EQ(PollKey(), std::string("\0P", 2));
  EXPECT_EQ(PollKey(), H::Enter());
  EXPECT_EQ(PollKey(), "");
}

TEST_F(KeyboardTest, PollKeyEchoesNothingAndKeepsTheCursorHidden) {
  platform.TypeAhead("a");
  // The dump is taken after the key is queued and before it is polled, so a difference found below
  // comes from PollKey itself.
  const std::string screen_before = DumpText(CurrentScreen());
  EXPECT_EQ(PollKey(), "a");
  EXPECT_EQ(DumpText(CurrentScreen()), screen_before);
  EXPECT_FALSE(CurrentScreen().cursor_visible);
}

TEST_F(KeyboardTest, KeysTypedDuringAPauseWaitInOrderForTheNextRead) {
  platform.TypeAhead("42");
  platform.TypeAhead(H::Enter());
  // The pause moves the keys into the buffer without using them up: "4", "2" and Enter are the
  // three counted next, and the read then takes them in typing order to make 42.
  PauseTicks(10);
  EXPECT_EQ(Keys().Size(), 3u);
  EXPECT_EQ(ReadTypedLine(" ", false, InputKind::Number).number, 42.0f);
}

// A presenter that asks the program to stop (a closed window, a signal) at its first wait.
class StoppingPlatform : public HeadlessPlatform {
 public:
  void Wait(const ScreenState& screen, TimePoint deadline, KeyBuffer& keys) override {
    // The base class does its waiting first, so the keys it delivers are already in the buffer
    // when the stop is asked for.
    HeadlessPlatform::Wait(screen, deadline, keys);
    keys.end_requested = true;
    // The status travels with the request and must come out unchanged in ProgramEnd::status, which
    // the test below compares with the same number.
    keys.end_status = 143;
  }
};

TEST(KeyboardEndTest, AStopAskedForByThePresenterEndsTheRunAtTheNextWait) {
  // Each variant is another way into the keyboard code: a poll, a wait for one key and a whole
  // line. A new platform is attached for each, because the stop ends the run.
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant);
    StoppingPlatform platform;
    AttachPlatform(platform);
    // The waiting "1" gives PollKey and WaitForKey a key they could return, so the test also shows
    // that the stop wins over a key that is ready.
    platform.Type("1");
    try {
      if (variant == 0) PollKey();
      if (variant == 1) WaitForKey();
      if (variant == 2) ReadTypedLine(" ", false, InputKind::Number);
      // Reached only when the call above returned normally. ADD_FAILURE records the failure
      // without leaving the function, so the cursor check and the remaining variants still run.
      ADD_FAILURE() << "the run did not end";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, 143);
    }
    EXPECT_TRUE(CurrentScreen().cursor_visible);  // the console restored as at the end
  }
}

// The buffer keeps 15 keys and remembers a dropped one until asked, once: each presenter beeps
// once for a batch that overflowed, and not again for later batches that fit.
TEST(KeyBufferTest, KeepsFifteenAndReportsADropOncePerBatch) {
  // One batch of keys on a buffer shared by all steps, so the expected size of a step builds on
  // what the steps before it left behind.
  struct Step {
    const char* what;
    int pushed;  // keys pushed in this batch
    int popped;  // keys read by the program afterwards
    std::size_t size;
    bool dropped;
  };
  // Traced by key number: 0 to 14 fill the buffer, 15 to 19 are dropped, then nothing happens.
  // Reading 0 to 4 makes room for 20, 21 and 22, which gives 13 keys. Of 23 to 26 the first two
  // fit and the last two are dropped.
  const Step steps[] = {
      {"fifteen fit", 15, 0, 15, false},
      {"the sixteenth and after are dropped", 5, 0, 15, true},
      {"nothing new: the drop was told already", 0, 0, 15, false},
      {"a batch that fits after the program read some", 3, 5, 13, false},
      {"a batch that overflows again", 4, 0, 15, true},
  };
  KeyBuffer keys;
  int next = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // The pops of a step run before its pushes. In the fourth step this gives 15 - 5 + 3 = 13 with
    // no drop; pushing first would lose all three new keys.
    for (int i = 0; i < step.popped; ++i) keys.Pop();
    // The counter goes up for dropped keys too, so the text of a key tells which push it came from
    // and a gap in the numbers marks a drop.
    for (int i = 0; i < step.pushed; ++i) keys.Push(std::to_string(next++));
    EXPECT_EQ(keys.Size(), step.size);
    // TakeDropped clears the mark as it reports it, so it is called exactly once per step. The
    // third step depends on this: without a new push the answer has gone back to false.
    EXPECT_EQ(keys.TakeDropped(), step.dropped);
  }
  // The oldest keys kept, in order: the first five read, three that fit and two of four.
  EXPECT_EQ(keys.Pop(), "5");
}

// ---------------------------------------------------------------------------------------------
// The editing keys. Row 1 is filled with dots first, so the screen shows which cells the line
// used: blanks where characters were removed, dots where it never reached.

struct EditCase {
  const char* name;
  std::vector<std::string> keys;  // before Enter
  std::string text;               // what the read returns
  // Compared separately from the text because the two can differ: blanks at the ends of the line
  // are missing from the returned text but still stand on the screen.
  std::string row;                // the first 20 cells of row 1 afterwards
  // Left out in the cases that end in overwrite mode. It is taken from the last frame recorded, so
  // it tells the mode after all the editing keys have been handled.
  bool insert_shown = false;      // cursor shape while waiting for Enter
};

TEST(LineEditorTest, EditingKeys) {
  const std::string kTyped8 = "12345678";
  // Tab writes blanks up to the next multiple of 8 counted from the start of the line: after "ab"
  // that is 6 blanks, after 8 characters a full 8. In overwrite mode those blanks replace
  // characters, so Tab at the start of "abcdefghi" leaves only "i"; in insert mode they push "ab"
  // to the right. Word moves go to the first letter of a word: in "one two" Ctrl+Left from the end
  // lands on position 4, the "t", and X replaces it.
  const std::vector<EditCase> cases = {
      {"characters extend the line", {"a", "b", "c"}, "abc", "abc................."},
      {"overwrite replaces",
       {"a", "b", "c", H::Left(), H::Left(), "X"},
       "aXc",
       "aXc................."},
      {"insert inserts",
       {"a", "b", "c", H::Left(), H::Left(), H::Ins(), "X"},
       "aXbc",
       "aXbc................",
       true},
      {"Ins twice is overwrite",
       {"a", "b", H::Home(), H::Ins(), H::Ins(), "X"},
       "Xb",
       "Xb.................."},
      {"Backspace deletes before", {"a", "b", "c", H::Backspace()}, "ab", "ab ................."},
      {"Backspace in the middle",
       {"a", "b", "c", H::Left(), H::Backspace()},
       "ac",
       "ac ................."},
      {"Backspace at the start deletes at the position",
       {"a", "b", "c", H::Home(), H::Backspace()},
       "bc",
       "bc ................."},
      {"Backspace on an empty line", {H::Backspace(), "a"}, "a", "a..................."},
      {"Backspace keeps insert",
       {"a", "b", "c", H::Left(), H::Ins(), H::Backspace(), "X"},
       "aXc",
       "aXc.................",
       true},
      {"Del deletes at the position",
       {"a", "b", "c", H::Home(), H::Del()},
       "bc",
       "bc ................."},
      {"Del at the end does nothing", {"a", "b", H::Del()}, "ab", "ab.................."},
      {"Del keeps insert",
       {"a", "b", "c", H::Home(), H::Ins(), H::Del(), "X"},
       "Xbc",
       "Xbc.................",
       true},
      {"Left stops at the start",
       {"a", "b", H::Left(), H::Left(), H::Left(), "X"},
       "Xb",
       "Xb.................."},
      {"Right stops at the end", {"a", "b", H::Right(), "c"}, "abc", "abc................."},
      {"Left ends insert",
       {"a", "b", H::Ins(), H::Left(), "X"},
       "aX",
       "aX..................",
       false},
      {"Right ends insert",
       {"a", "b", H::Home(), H::Ins(), H::Right(), "X"},
       "aX",
       "aX..................",
       false},
      {"Ctrl+Left to the previous word start",
       {"o", "n", "e", " ", "t", "w", "o", H::CtrlLeft(), "X"},
       "one Xwo",
       "one Xwo............."},
      {"Ctrl+Left twice",
       {"o", "n", "e", " ", "t", "w", "o", H::CtrlLeft(), H::CtrlLeft(), "X"},
       "Xne two",
       "Xne two............."},
      {"Ctrl+Left at the start stays",
       {"a", H::Home(), H::CtrlLeft(), "X"},
       "X",
       "X..................."},
      {"Ctrl+Right to the next word start",
       {"o", "n", "e", " ", "t", "w", "o", H::Home(), H::CtrlRight(), "X"},
       "one Xwo",
       "one Xwo............."},
      {"Ctrl+Right past the last word goes to the end",
       {"o", "n", "e", " ", "t", "w", "o", H::Home(), H::CtrlRight(), H::CtrlRight(), "!"},
       "one two!",
       "one two!............"},
      {"Ctrl+Right ends insert",
       {"a", " ", "b", H::Home(), H::Ins(), H::CtrlRight(), "X"},
       "a X",
       "a X.................",
       false},
      {"Home and End",
       {"a", "b", "c", H::Home(), "X", H::End(), "Y"},
       "XbcY",
       "XbcY................"},
      {"Home ends insert",
       {"a", "b", H::Ins(), H::Home(), "X"},
       "Xb",
       "Xb..................",
       false},
      {"Ctrl+End deletes to the end",
       {"a", "b", "c", "d", "e", H::Home(), H::Right(), H::Right(), H::CtrlEnd()},
       "ab",
       "ab   ..............."},
      {"Ctrl+End ends insert",
       {"a", "b", "c", H::Left(), H::Ins(), H::CtrlEnd()},
       "ab",
       "ab .................",
       false},
      {"Esc erases the line", {"a", "b", "c", H::Esc(), "X"}, "X", "X  ................."},
      {"Esc ends insert", {"a", "b", H::Ins(), H::Esc()}, "", "  ..................", false},
      {"Tab to the next multiple of 8",
       {"a", "b", H::Tab(), "c"},
       "ab      c",
       "ab      c..........."},
      {"Tab at a multiple of 8 goes a whole stop",
       {"1", "2", "3", "4", "5", "6", "7", "8", H::Tab(), "x"},
       kTyped8 + "        x",
       "12345678        x..."},
      {"Tab overwrites in overwrite mode",
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", H::Home(), H::Tab()},
       "i",
       "        i..........."},
      {"Tab keeps insert",
       {"a", "b", H::Home(), H::Ins(), H::Tab()},
       "ab",
       "        ab..........",
       true},
      {"Up and Down are ignored", {"a", H::Up(), H::Down(), "b"}, "ab", "ab.................."},
      {"Up and Down leave insert",
       {"a", "b", H::Home(), H::Ins(), H::Up(), H::Down(), "X"},
       "Xab",
       "Xab.................",
       true},
      {"Ctrl+T is ignored", {"a", "\x14", "b"}, "ab", "ab.................."},
      {"unknown extended keys are ignored", {"a", H::F1(), "b"}, "ab", "ab.................."},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessPlatform platform;
    AttachPlatform(platform);
    ClearScreen();
    // The 40 dots reach beyond the 20 cells compared, and the cursor must go back to column 1
    // afterwards so that the line is typed over them.
    WriteText(std::string(40, '.'));
    MoveCursor(1, 1);
    for (const std::string& key : c.keys) platform.Press(key);
    platform.Press(H::Enter());
    platform.record_frames = true;
    // With an empty prompt and no question mark the line starts in column 1, so a position in the
    // line is the same as an index in the expected row.
    const TypedValue value = ReadTypedLine("", false, InputKind::Text);
    EXPECT_EQ(value.text, c.text);
    EXPECT_EQ(DumpRow(CurrentScreen(), 1).substr(0, 20), c.row);
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // recorded.
    ASSERT_FALSE(platform.frames.empty());
    EXPECT_TRUE(platform.frames.back().cursor_visible);
    EXPECT_EQ(platform.frames.back().cursor_insert, c.insert_shown);
    // None of these cases beeps, not even a key with nothing to do such as Left at the start or
    // Backspace on an empty line. The beep belongs to a line that is full.
    EXPECT_EQ(platform.beeps, 0);
  }
}

// Not all control codes are ignored the way Ctrl+T is in the table above: code 1 enters the line
// like a letter. Both codes must come back as the same single bytes and be stored as the same
// glyph numbers in the cells.
TEST_F(KeyboardTest, CodesWithoutAnEditingMeaningAreTypedCharacters) {
  platform.Press("\x81");  // u with diaeresis
  platform.Press("\x01");  // a control code shown as its glyph
  platform.Press(H::Enter());
  EXPECT_EQ(ReadTypedLine("", false, InputKind::Text).text, "\x81\x01");
  EXPECT_EQ(CurrentScreen().At(1, 1).glyph, 0x81);
  EXPECT_EQ(CurrentScreen().At(1, 2).glyph, 0x01);
}

TEST_F(KeyboardTest, TheCursorIsShownAtThePositionOnlyWhileEditing) {
  EXPECT_FALSE(CurrentScreen().cursor_visible);
  platform.record_frames = true;
  platform.Type("abc");
  platform.Press(H::Left());
  platform.Press(H::Enter());
  ReadTypedLine("? ", false, InputKind::Text);
  // The last frame is the one shown while the read waited for Enter, with Left already handled.
  // The screen after the read is checked separately, because by then the cursor is hidden again
  // and on the next row.
  ASSERT_FALSE(platform.frames.empty());
  const ScreenState& editing = platform.frames.back();
  EXPECT_TRUE(editing.cursor_visible);
  EXPECT_FALSE(editing.cursor_insert);
  EXPECT_EQ(editing.cursor_row, 1);
  EXPECT_EQ(editing.cursor_column, 5);  // "? ab" then the cursor on "c"
  EXPECT_FALSE(CurrentScreen().cursor_visible);
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(CursorColumn(), 1);
}

// Only keys that would make the line longer than 255 are refused. "y" at the end is the first
// beep, "z" in overwrite mode replaces an x and is accepted, and "w" in insert mode is the second
// beep.
TEST_F(KeyboardTest, TheLineIsLimitedTo255CharactersWithABeep) {
  platform.Type(std::string(255, 'x'));
  platform.Type("y");  // refused
  platform.Press(H::Home());
  platform.Type("z");  // overwriting does not lengthen the line
  platform.Press(H::Ins());
  platform.Type("w");  // inserting would: refused
  platform.Press(H::Enter());
  const std::string text = ReadTypedLine("", false, InputKind::Text).text;
  EXPECT_EQ(text, "z" + std::string(254, 'x'));
  EXPECT_EQ(platform.beeps, 2);
}

// From position 250 the next multiple of 8 is 256, which takes six blanks, but only five fit. The
// Tab gives up at the first refused blank, so it beeps once, and the full line then refuses "|".
TEST_F(KeyboardTest, ATabThatDoesNotFitFillsTheLineThenBeeps) {
  platform.Type(std::string(250, 'x'));
  platform.Press(H::Tab());
  platform.Type("|");
  platform.Press(H::Enter());
  const std::string text = ReadTypedLine("", false, InputKind::Text).text;
  EXPECT_EQ(text, std::string(250, 'x'));  // the five blanks are trailing ones
  EXPECT_EQ(platform.beeps, 2);            // the sixth blank, then "|"
}

// Columns 75 to 80 take the six characters "abcdef" and "ghij" goes on in column 1 of row 4. The
// returned text has no break at the row end, and Enter counts from the line's last row.
TEST_F(KeyboardTest, TheLineContinuesAcrossRowEndsFromWhereEditingBegan) {
  MoveCursor(3, 75);
  platform.Type("abcdefghij");
  platform.Press(H::Enter());
  EXPECT_EQ(ReadTypedLine("", false, InputKind::Text).text, "abcdefghij");
  EXPECT_EQ(Rows(3, 4), std::string(74, ' ') + "abcdef\nghij\n");
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(CursorColumn(), 1);
}

// Columns 78 to 80 hold "abc", so the position after the last character is row 2, column 1. Enter
// starts from there and ends on row 3, leaving row 2 empty.
TEST_F(KeyboardTest, ALineFillingItsLastRowPutsTheCursorOnTheNextRow) {
  MoveCursor(1, 78);
  platform.record_frames = true;
  platform.Type("abc");
  platform.Press(H::Enter());
  ReadTypedLine("", false, InputKind::Text);
  EXPECT_EQ(platform.frames.back().cursor_row, 2);
  EXPECT_EQ(platform.frames.back().cursor_column, 1);
  EXPECT_EQ(CursorRow(), 3);
}

// The text window is rows 1 to 24, so row 25 must keep its text while the rest moves up.
TEST_F(KeyboardTest, ALineRunningPastRow24ScrollsTheTextWindow) {
  WriteText("first row");
  MoveCursor(25, 1);
  WriteText("row 25 stays");
  MoveCursor(24, 75);
  platform.TypeLine("abcdefghij");
  EXPECT_EQ(ReadTypedLine("", false, InputKind::Text).text, "abcdefghij");
  // Once for the line's second row, once for the new line after it.
  EXPECT_EQ(Rows(1, 1), "\n");
  // "abcdef" was typed on row 24 and has moved up twice, to row 22, with "ghij" below it on row
  // 23. Row 24 is the new empty line.
  EXPECT_EQ(Rows(21, 25), "\n" + std::string(74, ' ') + "abcdef\nghij\n\nrow 25 stays\n");
  EXPECT_EQ(CursorRow(), 24);
  EXPECT_EQ(CursorColumn(), 1);
}

// Typing scrolls once, so the line begins on row 23 and Home takes the cursor there. Enter then
// moves to row 24 without a second scroll, and "hij" stays on the row where the cursor ends up.
TEST_F(KeyboardTest, EnterMakesTheNewLineFromTheRowHoldingTheCursor) {
  MoveCursor(24, 75);
  platform.Type("abcdefghij");
  platform.Press(H::Home());
  platform.Press(H::Del());
  platform.Press(H::Enter());
  EXPECT_EQ(ReadTypedLine("", false, InputKind::Text).text, "bcdefghij");
  // Deleting the "a" pulls the rest across the row end: "g" goes from the first cell of row 24 to
  // the last cell of row 23.
  EXPECT_EQ(Rows(23, 24), std::string(74, ' ') + "bcdefg\nhij\n");
  EXPECT_EQ(CursorRow(), 24);  // the row below the start of the line, where the cursor was
  EXPECT_EQ(CursorColumn(), 1);
}

// "abc" ends row 1 and "def" begins row 2. Esc has to blank the cells on both rows but nothing
// after them, so the bar in column 5 of row 2 must survive.
TEST_F(KeyboardTest, RemovedCharactersOnLaterRowsAreBlanked) {
  MoveCursor(2, 5);
  WriteText("|");
  MoveCursor(1, 78);
  platform.Type("abcdef");
  platform.Press(H::Esc());
  platform.Type("Z");
  platform.Press(H::Enter());
  ReadTypedLine("", false, InputKind::Text);
  EXPECT_EQ(Rows(1, 2), std::string(77, ' ') + "Z\n    |\n");
}

// ---------------------------------------------------------------------------------------------
// Prompts, "Redo from start" and the break.

TEST_F(KeyboardTest, ALineThatDoesNotConvertIsAskedForAgainBelowRedoFromStart) {
  // Enter leaves the cursor on row 2 and the message goes one row further down. Text placed there
  // beforehand shows that the row is passed over and not cleared.
  MoveCursor(2, 1);
  WriteText("this row is skipped and keeps its cells");
  MoveCursor(1, 1);
  platform.TypeLine("abc");
  platform.TypeLine("5");
  // The true argument adds the question mark and a blank after the prompt. The refused line stays
  // on the screen and the whole prompt is written again for the second answer.
  EXPECT_EQ(ReadTypedLine("HOW MANY PROBLEMS DO YOU WANT TO DO", true, InputKind::Number).number,
            5.0f);
  EXPECT_EQ(Rows(1, 6),
            "HOW MANY PROBLEMS DO YOU WANT TO DO? abc\n"
            "this row is skipped and keeps its cells\n"
            "Redo from start\n"
            "HOW MANY PROBLEMS DO YOU WANT TO DO? 5\n"
            "\n"
            "\n");
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(CursorColumn(), 1);
}

// Both numbers lie beyond the range of a single-precision float, about 3.4E38. Either sign and
// either case of the E give the same two messages, and the read goes on until a line converts.
TEST_F(KeyboardTest, ANumberTooLargeShowsOverflowBeforeRedoFromStart) {
  platform.TypeLine("1E39");
  platform.TypeLine("-1e40");
  platform.TypeLine("7");
  EXPECT_EQ(ReadTypedLine(" ", false, InputKind::Number).number, 7.0f);
  EXPECT_EQ(Rows(1, 10),
            " 1E39\n"
            "\n"
            "Overflow\n"
            "Redo from start\n"
            " -1e40\n"
            "\n"
            "Overflow\n"
            "Redo from start\n"
            " 7\n"
            "\n");
}

TEST_F(KeyboardTest, ATextWithACommaIsAskedForAgain) {
  platform.TypeLine("yes, please");
  platform.TypeLine("y");
  EXPECT_EQ(ReadTypedLine("DO YOU WANT TO PRACTICE AGAIN", true, InputKind::Text).text, "y");
  EXPECT_EQ(Rows(1, 4),
            "DO YOU WANT TO PRACTICE AGAIN? yes, please\n"
            "\n"
            "Redo from start\n"
            "DO YOU WANT TO PRACTICE AGAIN? y\n");
}

// An empty line counts as an answer and does not cause "Redo from start". The second row shows a
// bare "?" because an empty prompt still gets its question mark.
TEST_F(KeyboardTest, AnEmptyLineGivesZeroOrTheEmptyText) {
  platform.Press(H::Enter());
  platform.Press(H::Enter());
  EXPECT_EQ(ReadTypedLine(" ", false, InputKind::Number).number, 0.0f);
  EXPECT_EQ(ReadTypedLine("", true, InputKind::Text).text, "");
  EXPECT_EQ(Rows(1, 3), "\n?\n\n");
}

TEST_F(KeyboardTest, ThePromptRunsOnAcrossTheRowEndWithoutTheItemRule) {
  // Columns 70 to 80 have room for 11 characters, which are "HOW MANY PR". The prompt is split in
  // the middle of the word and not moved to a new row as a whole.
  MoveCursor(1, 70);
  platform.TypeLine("3");
  ReadTypedLine("HOW MANY PROBLEMS DO YOU WANT TO DO", true, InputKind::Number);
  EXPECT_EQ(Rows(1, 2), std::string(69, ' ') + "HOW MANY PR\nOBLEMS DO YOU WANT TO DO? 3\n");
}

TEST_F(KeyboardTest, ThePromptUsesTheCurrentColours) {
  SetColours(14, 1);
  platform.TypeLine("9");
  ReadTypedLine(" ", false, InputKind::Number);
  // The attribute is the background times 16 plus the foreground: 1 * 16 + 14 = 0x1e. Column 1 is
  // the blank of the prompt and column 2 the typed digit.
  EXPECT_EQ(CurrentScreen().At(1, 1).attribute, 0x1e);
  EXPECT_EQ(CurrentScreen().At(1, 2).attribute, 0x1e);
}

TEST_F(KeyboardTest, CtrlCBreaksTheRunAfterAKey) {
  platform.Type("12");
  platform.Press(H::CtrlC());
  // This key is not part of the line. It answers "Hit any key to return to system", without which
  // the run could not end.
  platform.Type("x");
  try {
    ReadTypedLine("HOW MANY PROBLEMS DO YOU WANT TO DO", true, InputKind::Number);
    FAIL() << "the run did not end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 130);
  }
  EXPECT_EQ(Rows(1, 3),
            "HOW MANY PROBLEMS DO YOU WANT TO DO? 12*Break*\n"
            "Hit any key to return to system\n"
            "\n");
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(platform.KeysLeft(), 0u);           // the key that ended it was read
  EXPECT_TRUE(CurrentScreen().cursor_visible);  // the console restored as EndProgram does
}

// Home puts the cursor on the "a" before the break. The message must still follow the "c", or it
// would overwrite the line on the screen.
TEST_F(KeyboardTest, CtrlCWritesBreakAfterTheWholeLine) {
  platform.Type("abc");
  platform.Press(H::Home());
  platform.Press(H::CtrlC());
  platform.Press(H::Enter());
  EXPECT_THROW(ReadTypedLine("", false, InputKind::Text), ProgramEnd);
  EXPECT_EQ(Rows(1, 2), "abc*Break*\nHit any key to return to system\n");
}

}  // namespace
