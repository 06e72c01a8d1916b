// The quit question and the farewell: their windows on the shaded backdrop in each display mode,
// the keys that answer, the window store over many No answers, and the end of the program.
#include "screens/quit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/power_on.h"
#include "console/screen.h"
#include "console/timing.h"
#include "console/toolbox.h"
#include "program/program_state.h"
#include "screens/results_table.h"
#include "tests/support/console_fixture.h"
#include "tests/support/headless.h"

namespace {

using H = HeadlessPlatform;

// Rows top..bottom, columns left..right of a colour map.
std::string Region(const std::string& map, int top, int bottom, int left, int right) {
  std::string out;
  for (int row = top; row <= bottom; ++row)
    out += map.substr((row - 1) * (kColumns + 1) + (left - 1), right - left + 1) + "\n";
  return out;
}

std::string Uniform(char digit) {
  std::string map;
  for (int row = 0; row < kRows; ++row) map += std::string(kColumns, digit) + "\n";
  return map;
}

class QuitTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ResetProgramState();
  }

  // The console as the results table leaves it: colours 7 on 0 in display mode 1, foreground 15
  // on the start-up blue in display mode 2, the graphics surface in 15 on 1 in display mode 3.
  void ComeFromResults(int mode) {
    AttachPlatform(platform);
    platform.record_frames = false;
    platform.frames.clear();
    DisplayMode = mode;
    if (mode == 3) SetScreenMode(ScreenMode::Graphics);
    if (mode != 1) SetColours(15, 1);
  }

  // Runs the farewell to the end of the program: the screen it shows while it pauses, how long
  // that lasts and the exit status.
  struct Farewell {
    ScreenState shown;
    TimePoint length{};
    int status = -1;
  };
  Farewell RunFarewell() {
    Farewell farewell;
    platform.record_frames = true;
    platform.frames.clear();
    const TimePoint before = platform.now;
    try {
      ShowFarewell();
      ADD_FAILURE() << "the farewell returned instead of ending the program";
    } catch (const ProgramEnd& end) {
      farewell.status = end.status;
    }
    farewell.length = platform.now - before;
    platform.record_frames = false;
    if (!platform.frames.empty()) farewell.shown = platform.frames.front();
    return farewell;
  }
};

// The question, the same text in every display mode (rows 10-16 between shaded rows).
const std::string kQuestion =
    ShadedRows(9) +
    R"(▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╔════════════════════════════════╗▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ║ Are you sure you want to quit? ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ║                                ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ║      <Y>es or <N>o             ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ║                                ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ╚════════════════════════════════╝▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓                                  ▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
)" + ShadedRows(7) +
    "\n\n";

// Rows 9-17, columns 22-60: the window in its own cyan, its texts and shadow in grey.
const char kQuestionForeground[] = R"(777777777777777777777777777777777777777
777333333333333333333333333333333333377
777337777777777777777777777777777773377
777333333333333333333333333333333333377
777333333377777777777773333333333333377
777333333333333333333333333333333333377
777333333333333333333333333333333333377
777777777777777777777777777777777777777
777777777777777777777777777777777777777
)";
// In display mode 2 the texts stand on the blue of the backdrop, the window and shadow on black.
const char kQuestionBackgroundMode2[] = R"(111111111111111111111111111111111111111
111000000000000000000000000000000000011
110001111111111111111111111111111110011
110000000000000000000000000000000000011
110000000011111111111110000000000000011
110000000000000000000000000000000000011
110000000000000000000000000000000000011
110000000000000000000000000000000000111
111111111111111111111111111111111111111
)";

TEST_F(QuitTest, QuestionWindowOnTheShadedBackdropInEachDisplayMode) {
  for (int mode : {1, 2, 3}) {
    SCOPED_TRACE("display mode " + std::to_string(mode));
    ComeFromResults(mode);
    platform.Press("Y");
    EXPECT_EQ(ShowQuit(), Step::Farewell);
    EXPECT_EQ(CurrentMode(), ScreenMode::Text);
    EXPECT_EQ(Rows(1, 25), kQuestion);
    const std::string foreground = DumpForeground(screen());
    EXPECT_EQ(Region(foreground, 9, 17, 22, 60), kQuestionForeground);
    // Outside the window everything is grey: the shading, column 80, rows 24 and 25.
    EXPECT_EQ(Region(foreground, 1, 8, 1, 80), Region(Uniform('7'), 1, 8, 1, 80));
    EXPECT_EQ(Region(foreground, 18, 25, 1, 80), Region(Uniform('7'), 18, 25, 1, 80));
    const std::string background = DumpBackground(screen());
    if (mode == 2) {
      EXPECT_EQ(Region(background, 9, 17, 22, 60), kQuestionBackgroundMode2);
      EXPECT_EQ(Region(background, 1, 8, 1, 80), Region(Uniform('1'), 1, 8, 1, 80));
    } else {
      // Display mode 1 keeps black; display mode 3 has the text screen's own 7 on 0.
      EXPECT_EQ(background, Uniform('0'));
    }
    EXPECT_EQ(OpenWindowCount(), 1);  // the farewell closes it
  }
}

TEST_F(QuitTest, YesAndNoInEitherCase) {
  struct Case {
    std::string key;
    Step next;
  };
  const Case cases[] = {
      {"Y", Step::Farewell}, {"y", Step::Farewell}, {"N", Step::MainMenu}, {"n", Step::MainMenu}};
  for (const Case& c : cases) {
    SCOPED_TRACE("key " + c.key);
    ComeFromResults(2);
    platform.Press(c.key);
    EXPECT_EQ(ShowQuit(), c.next);
    // After No the window gives its room back; after Yes the farewell closes it.
    EXPECT_EQ(OpenWindowCount(), c.next == Step::Farewell ? 1 : 0);
  }
}

TEST_F(QuitTest, OtherKeysAreIgnored) {
  const std::vector<std::string> ignored = {H::Enter(), H::Esc(), H::Up(), H::Down(),
                                            H::Left(),  H::F1(),  "a",     "q",
                                            "1",        " ",      "Z",     "\x89"};
  ComeFromResults(2);
  for (const std::string& key : ignored) platform.Press(key);
  EXPECT_THROW(ShowQuit(), ScriptExhausted);  // still asking when the keys run out
  EXPECT_EQ(Rows(1, 25), kQuestion);

  ComeFromResults(2);
  for (const std::string& key : ignored) platform.Press(key);
  platform.Press("n");
  EXPECT_EQ(ShowQuit(), Step::MainMenu);
  EXPECT_EQ(platform.KeysLeft(), 0u);
}

TEST_F(QuitTest, RepeatedNoAnswersKeepTheWindowStoreFromFilling) {
  ComeFromResults(2);
  // Far more visits than the store could hold quit windows left open (16 of 496 bytes).
  for (int visit = 1; visit < 40; ++visit) {
    SCOPED_TRACE("visit " + std::to_string(visit));
    platform.Press("N");
    ASSERT_EQ(ShowQuit(), Step::MainMenu);
    EXPECT_EQ(WindowStackBytesUsed(), 0);
  }
  // The fortieth question still has its window.
  EXPECT_THROW(ShowQuit(), ScriptExhausted);
  EXPECT_EQ(Rows(1, 25), kQuestion);
}

TEST_F(QuitTest, ClosingTheWindowAfterNoRestoresTheBackdropBelowIt) {
  ComeFromResults(2);
  platform.Press("n");
  ShowQuit();
  EXPECT_EQ(Rows(1, 25), ShadedRows(23) + "\n\n");
}

// The farewell in display modes 2 and 3: both lines inside the window.
const std::string kFarewellColoured =
    ShadedRows(8) +
    R"(▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╔═══════════════════════════════╗▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ║                               ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ║     Thank-You for using       ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ║      P i l a T r e v o k      ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ║                               ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ╚═══════════════════════════════╝▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓                                 ▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
)" + ShadedRows(8) +
    "\n\n";

// The farewell in display mode 1: blanks over the window's left edge and a double vertical of
// its own in column 51.
const std::string kFarewellPlain =
    ShadedRows(8) +
    R"(▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╔═══════════════════════════════╗▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ║                               ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓         Thank-You for using║    ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓      P i l a T r e v o k        ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ║                               ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓ ╚═══════════════════════════════╝▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓                                 ▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
)" + ShadedRows(8) +
    "\n\n";

// Rows 8-16, columns 22-60 of the farewell's foreground colours.
const char kFarewellColouredForeground[] = R"(777777777777777777777777777777777777777
773333333333333333333333333333333337777
773333333333333333333333333333333337777
773333337777777777777777777333333337777
773333333777777777777777777733333337777
773333333333333333333333333333333337777
773333333333333333333333333333333337777
777777777777777777777777777777777777777
777777777777777777777777777777777777777
)";
const char kFarewellColouredBackgroundMode2[] = R"(111111111111111111111111111111111111111
110000000000000000000000000000000001111
100000000000000000000000000000000001111
100000001111111111111111111000000001111
100000000111111111111111111100000001111
100000000000000000000000000000000001111
100000000000000000000000000000000001111
100000000000000000000000000000000011111
111111111111111111111111111111111111111
)";
const char kFarewellPlainForeground[] = R"(777777777777777777777777777777777777777
773333333333333333333333333333333337777
773333333333333333333333333333333337777
777777777777777777777777777777333337777
777777777777777777777777773333333337777
773333333333333333333333333333333337777
773333333333333333333333333333333337777
777777777777777777777777777777777777777
777777777777777777777777777777777777777
)";

TEST_F(QuitTest, FarewellInEachDisplayMode) {
  struct Case {
    int mode;
    const std::string& text;
    const char* foreground;
    const char* background;  // rows 8-16, columns 22-60; null: black everywhere
  };
  const Case cases[] = {
      {1, kFarewellPlain, kFarewellPlainForeground, nullptr},
      {2, kFarewellColoured, kFarewellColouredForeground, kFarewellColouredBackgroundMode2},
      {3, kFarewellColoured, kFarewellColouredForeground, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("display mode " + std::to_string(c.mode));
    ComeFromResults(c.mode);
    platform.Press("y");
    ASSERT_EQ(ShowQuit(), Step::Farewell);
    const Farewell farewell = RunFarewell();
    EXPECT_EQ(farewell.shown.mode, ScreenMode::Text);
    EXPECT_EQ(DumpRows(farewell.shown, 1, 25), c.text);
    EXPECT_EQ(Region(DumpForeground(farewell.shown), 8, 16, 22, 60), c.foreground);
    const std::string background = DumpBackground(farewell.shown);
    if (c.background != nullptr) {
      EXPECT_EQ(Region(background, 8, 16, 22, 60), c.background);
    } else {
      EXPECT_EQ(background, Uniform('0'));
    }
  }
}

TEST_F(QuitTest, PlainFarewellBlanksTheWindowEdgeAndEndsItsFirstLineWithADoubleVertical) {
  ComeFromResults(1);
  platform.Press("y");
  ShowQuit();
  const ScreenState shown = RunFarewell().shown;
  EXPECT_EQ(shown.At(11, 51).glyph, 186);
  for (int column = 24; column <= 31; ++column)
    EXPECT_EQ(shown.At(11, column), (Cell{' ', 7})) << "row 11, column " << column;
  for (int column = 24; column <= 28; ++column)
    EXPECT_EQ(shown.At(12, column), (Cell{' ', 7})) << "row 12, column " << column;
}

TEST_F(QuitTest, TheProgramEndsWithStatusZeroOnAClearedTextScreen) {
  const TimePoint pause = [&] {
    const TimePoint before = platform.now;
    CountedPause(6900);
    return platform.now - before;
  }();
  for (int mode : {1, 2, 3}) {
    SCOPED_TRACE("display mode " + std::to_string(mode));
    ComeFromResults(mode);
    platform.Press("Y");
    ShowQuit();
    const Farewell farewell = RunFarewell();
    EXPECT_EQ(farewell.status, 0);
    EXPECT_EQ(farewell.length, pause);  // the farewell stays up for its counted pause
    EXPECT_EQ(CurrentMode(), ScreenMode::Text);
    EXPECT_EQ(Rows(1, 25), std::string(25, '\n'));
    EXPECT_EQ(screen().cursor_row, 1);
    EXPECT_EQ(screen().cursor_column, 1);
    EXPECT_EQ(OpenWindowCount(), 0);  // both windows closed
  }
}

TEST_F(QuitTest, NoKeepsTheCountsForTheNextResultsTable) {
  for (int mode : {1, 2, 3}) {
    SCOPED_TRACE("display mode " + std::to_string(mode));
    ComeFromResults(mode);
    AnswerTally[2][1] = 4;
    platform.Press(H::Enter());
    ASSERT_EQ(ShowResults(), Step::Quit);
    platform.Press("n");
    ASSERT_EQ(ShowQuit(), Step::MainMenu);
    EXPECT_EQ(CurrentMode(), ScreenMode::Text);  // also after the graphics table
    AnswerTally[2][1] += 3;                      // a drill in between
    platform.Press(H::Enter());
    ASSERT_EQ(ShowResults(), Step::Quit);
    EXPECT_EQ(screen().At(12, 33).glyph, '7');
    platform.Press("Y");
    ASSERT_EQ(ShowQuit(), Step::Farewell);
    EXPECT_EQ(Rows(1, 25), kQuestion);
    EXPECT_EQ(RunFarewell().status, 0);
  }
}

}  // namespace
