// The drill loop driven by a scripted pupil: the count, three tries with their verdicts, tones
// and pauses, the answer counters, and the practice prompt, for each of the four drills.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/screen.h"
#include "console/timing.h"
#include "drills/drill.h"
#include "drills/drill_steps.h"
#include "program/program_state.h"
#include "tests/support/console_fixture.h"

namespace {

// The random source replayed from its state, to know the problems a drill is going to pose.
class Replay {
 public:
  explicit Replay(std::uint32_t state) : x_(state) {}
  // floor(r x count) + lowest for the next fraction r.
  float Whole(int count, int lowest) {
    x_ = static_cast<std::uint32_t>((std::uint64_t{x_} * 16598013 + 12820163) % 16777216);
    return static_cast<float>(std::floor(x_ / 16777216.0 * count) + lowest);
  }

 private:
  std::uint32_t x_;
};

// The correct answers of the next `problems` problems of the drill of `operation`.
std::vector<float> CorrectAnswers(int operation, int problems) {
  Replay replay(RandomState());
  std::vector<float> answers;
  for (int i = 0; i < problems; ++i) {
    switch (operation) {
      case 1: {
        const float first = replay.Whole(80, 10);
        answers.push_back(first + replay.Whole(80, 10));
        break;
      }
      case 2: {
        const float first = replay.Whole(200, 100);
        answers.push_back(first - replay.Whole(99, 1));
        break;
      }
      case 3: {
        const float first = replay.Whole(10, 10);
        answers.push_back(first * replay.Whole(9, 1));
        break;
      }
      default:
        replay.Whole(20, 1);  // the divisor
        answers.push_back(replay.Whole(21, 10));
    }
  }
  return answers;
}

std::string Whole(float value) {
  return std::to_string(static_cast<long>(value));
}

const char* const kDrillNames[] = {"", "addition", "subtraction", "multiplication", "division"};

struct Tone {
  int freq_hz;
  int periods;
  bool operator==(const Tone&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Tone& tone) {
  return out << tone.freq_hz << " Hz x " << tone.periods;
}

class DrillLoopTest : public ConsoleTest {
 protected:
  void SetUp() override { Fresh(); }

  // A new console and pupil for each case of a table.
  void Fresh(int display_mode = 1) {
    platform = HeadlessPlatform();
    platform.wall = {10, 20, 30, 40};
    ConsoleTest::SetUp();
    ResetProgramState();
    SeedRandomFromClock();
    DisplayMode = display_mode;
    SetColours(7, 0);
  }

  // The keys that answer `value`: a typed line, or digits from the units up.
  void TypeAnswer(float value) {
    const std::string digits = Whole(value);
    if (!(EntryStyle == 2 && Operation != 4)) {
      platform.TypeLine(digits);
      return;
    }
    platform.Type(std::string(digits.rbegin(), digits.rend()));
    if (digits.size() < 3) platform.Press(HeadlessPlatform::Enter());
  }

  std::vector<Tone> Tones() const {
    std::vector<Tone> tones;
    for (const ToneRecord& tone : platform.tones) tones.push_back({tone.freq_hz, tone.periods});
    return tones;
  }

  // Each change of what is written from column 1 of rows 8-16 (where verdicts and the practice
  // prompt stand), as "row:text" lines joined by "|"; frames without any are left out.
  std::vector<std::string> Verdicts() const {
    std::vector<std::string> seen;
    std::string last;
    for (const ScreenState& frame : platform.frames) {
      std::string lines;
      for (int row = 8; row <= 16; ++row) {
        const std::string text = DumpRows(frame, row, row);
        if (text[0] == ' ' || text == "\n") continue;
        if (!lines.empty()) lines += "|";
        lines += std::to_string(row) + ":" + text.substr(0, text.size() - 1);
      }
      if (lines != last && !lines.empty()) seen.push_back(lines);
      last = lines;
    }
    return seen;
  }
};

struct DrillRow {
  int operation;
  int tune_first_periods;  // 1 tick: 33 fast-timer periods; 10 ticks: 330
  bool wrong_tone_at[4];   // with SoundSetting 0, 1, 2 and 7
  int verdict_row;         // the right message and the correct answer
  std::string right;       // the right message
  std::string wrong;       // "row:text" of the wrong message
};

const DrillRow kDrills[] = {
    {1, 33, {true, true, false, true}, 14, "You are Correct!", "14:Sorry, You were wrong!"},
    {2, 330, {false, true, false, false}, 14, "You are Correct!", "14:Sorry, You were wrong!"},
    {3, 330, {false, true, false, false}, 14, "You are Correct!", "14:Sorry, You were wrong!"},
    {4,
     33,
     {false, true, false, false},
     8,
     "You are correct!",
     "9:Sorry, You are wrong! Try again!"},
};
const float kSoundSettings[] = {0, 1, 2, 7};

TEST_F(DrillLoopTest, ThreeProblemsRightAtTryOneRightAtTryThreeAndNeverRight) {
  for (const DrillRow& drill : kDrills) {
    for (int sound = 0; sound < 4; ++sound) {
      for (float entry_style : {1.0f, 2.0f}) {
        SCOPED_TRACE(std::string(kDrillNames[drill.operation]) + ", sound setting " +
                     Whole(kSoundSettings[sound]) + ", entry style " + Whole(entry_style));
        Fresh();
        Operation = drill.operation;
        SoundSetting = kSoundSettings[sound];
        EntryStyle = entry_style;
        platform.record_frames = true;
        const std::vector<float> correct = CorrectAnswers(drill.operation, 3);
        platform.TypeLine("3");
        TypeAnswer(correct[0]);
        TypeAnswer(correct[1] + 1);
        TypeAnswer(correct[1] + 1);
        TypeAnswer(correct[1]);
        for (int i = 0; i < 3; ++i) TypeAnswer(correct[2] + 1);
        platform.TypeLine("N");

        EXPECT_EQ(RunDrill(), Step::Results);
        EXPECT_EQ(platform.KeysLeft(), 0u);

        for (int op = 0; op <= 4; ++op) {
          for (int outcome = 0; outcome <= 4; ++outcome) {
            const bool counted = op == drill.operation && outcome != 0 && outcome != 2;
            EXPECT_EQ(AnswerTally[op][outcome], counted ? 1 : 0) << op << ", " << outcome;
          }
        }

        const std::string row = std::to_string(drill.verdict_row) + ":";
        const std::string right = row + drill.right;
        const std::string reveal = row + "The correct answer is " + NumberText(correct[2]);
        const std::string prompt =
            std::to_string(drill.verdict_row + 2) + ":DO YOU WANT TO PRACTICE AGAIN?";
        const std::vector<std::string> verdicts = {
            right,  drill.wrong,           drill.wrong,
            right,  drill.wrong,           drill.wrong,
            reveal, reveal + "|" + prompt, reveal + "|" + prompt + " N"};
        EXPECT_EQ(Verdicts(), verdicts);

        const bool tune = kSoundSettings[sound] == 1;
        const bool wrong_tone = drill.wrong_tone_at[sound];
        std::vector<Tone> tones;
        const auto add_tune = [&] {
          if (!tune) return;
          tones.insert(tones.end(),
                       {{2500, drill.tune_first_periods}, {1250, 330}, {3250, 330}, {2450, 330}});
        };
        const auto add_wrong = [&] {
          if (wrong_tone) tones.push_back({46, 330});
        };
        add_tune();
        add_wrong();
        add_wrong();
        add_tune();
        add_wrong();
        add_wrong();
        EXPECT_EQ(Tones(), tones);
      }
    }
  }
}

TEST_F(DrillLoopTest, EachVerdictIsFollowedByTheDrillsPause) {
  enum Pause { kTicks, kShort };
  struct Row {
    int operation;
    Pause right, wrong, reveal;
  };
  const Row rows[] = {{1, kTicks, kTicks, kTicks},
                      {2, kTicks, kTicks, kShort},
                      {3, kShort, kShort, kShort},
                      {4, kTicks, kTicks, kTicks}};
  // The short count's length, whatever a counted step lasts.
  const TimePoint before = platform.now;
  CountedPause(2500);
  const double short_seconds = std::chrono::duration<double>(platform.now - before).count();
  ASSERT_GT(short_seconds, 0);
  const double tick = 1 / kTicksPerSecond;

  for (const Row& r : rows) {
    // A right answer; a wrong one and then a right one; three wrong ones.
    const std::vector<std::vector<Pause>> scripts = {
        {r.right}, {r.wrong, r.right}, {r.wrong, r.wrong, r.reveal}};
    for (const std::vector<Pause>& pauses : scripts) {
      SCOPED_TRACE(std::string(kDrillNames[r.operation]) + ", " + std::to_string(pauses.size()) +
                   " tries");
      Fresh();
      Operation = r.operation;
      SoundSetting = 2;  // no tone to wait for
      const float correct = CorrectAnswers(r.operation, 1)[0];
      platform.TypeLine("1");
      const bool solved = pauses.size() < 3;
      for (std::size_t i = 0; i < pauses.size(); ++i) {
        const bool last = i + 1 == pauses.size();
        TypeAnswer(last && solved ? correct : correct + 1);
      }
      platform.TypeLine("N");
      const TimePoint start = platform.now;
      RunDrill();
      const double waited = std::chrono::duration<double>(platform.now - start).count();
      int ticks_pauses = 0;
      int short_pauses = 0;
      for (Pause pause : pauses) ++(pause == kTicks ? ticks_pauses : short_pauses);
      // A pause of 180 ticks lasts between 179 and 180 ticks.
      EXPECT_GT(waited, ticks_pauses * 179 * tick + short_pauses * short_seconds - 1e-6);
      EXPECT_LE(waited, ticks_pauses * 180 * tick + short_pauses * short_seconds + 1e-6);
    }
  }
}

TEST_F(DrillLoopTest, KeysTypedDuringAPauseAnswerTheNextTry) {
  Operation = 1;
  SoundSetting = 2;
  const float correct = CorrectAnswers(1, 1)[0];
  platform.TypeLine("1");
  platform.TypeLine(Whole(correct + 1));
  platform.TypeAhead(Whole(correct) +
                     HeadlessPlatform::Enter());  // typed while the wrong answer's pause runs
  platform.TypeLine("N");
  const TimePoint start = platform.now;
  RunDrill();
  EXPECT_EQ(AnswerTally[1][2], 1);
  EXPECT_EQ(AnswerTally[1][1] + AnswerTally[1][3] + AnswerTally[1][4], 0);
  // Both pauses ran out in full although the keys were waiting.
  EXPECT_GT(std::chrono::duration<double>(platform.now - start).count(), 2 * 179 / kTicksPerSecond);
}

// A digit held down through a wrong answer's pause, about 20 s at 29 keys a second: the buffer
// takes 15 and drops the rest with a beep each, as the PC did. Column entry makes three digits
// a try, so the 15 cost five tries (the two left of this problem and the next problem's three),
// after which the pupil answers again.
TEST_F(DrillLoopTest, AKeyHeldDuringAPauseCostsNoMoreThanTheBufferHolds) {
  constexpr int kHeldKeys = 582;
  Operation = 1;
  SoundSetting = 2;
  EntryStyle = 2;
  const std::vector<float> correct = CorrectAnswers(1, 3);
  platform.TypeLine("3");
  TypeAnswer(correct[0] + 1);
  platform.TypeAhead(std::string(kHeldKeys, '7'));  // 777 is never a sum of two numbers below 90
  TypeAnswer(correct[2]);
  platform.TypeLine("N");
  RunDrill();
  EXPECT_EQ(platform.beeps, kHeldKeys - int(KeyBuffer::kCapacity));
  EXPECT_EQ(AnswerTally[1][4], 2) << "the held keys' five tries";
  EXPECT_EQ(AnswerTally[1][1], 1) << "then the pupil's own answer";
  EXPECT_EQ(platform.KeysLeft(), 0u);
}

TEST_F(DrillLoopTest, TheCountIsRoundedDownThenMadePositive) {
  const std::pair<const char*, int> cases[] = {{"0", 0},    {"0.5", 0}, {"2.9", 2}, {"-3.7", 4},
                                               {"-0.5", 1}, {"", 0},    {"1E1", 10}};
  for (auto [typed, problems] : cases) {
    SCOPED_TRACE(typed);
    Fresh();
    Operation = 3;
    SoundSetting = 2;
    platform.TypeLine(typed);
    for (float correct : CorrectAnswers(3, problems)) TypeAnswer(correct);
    platform.TypeLine("N");
    RunDrill();
    // Exactly that many problems: one more would take "N" as an answer and run out of keys.
    EXPECT_EQ(platform.KeysLeft(), 0u);
    EXPECT_EQ(AnswerTally[3][1], static_cast<float>(problems));
    EXPECT_EQ(ProblemCount, static_cast<ProblemCounter>(problems));
  }
}

TEST_F(DrillLoopTest, AHugeCountIsCountedExactly) {
  EXPECT_EQ(static_cast<std::uint64_t>(ProblemCountFromTyped(3e7f)), 30'000'000u);
  EXPECT_EQ(static_cast<std::uint64_t>(ProblemCountFromTyped(-3e7f)), 30'000'000u);
  // A float counter stops at 2 to the 24th: adding 1 gives the same number again...
  float stuck = 16777216.0f;
  EXPECT_EQ(stuck + 1, stuck);
  // ...while the problem counter steps on past it and past the largest count a float holds.
  ProblemCounter counter = ProblemCountFromTyped(16777216.0f);
  ++counter;
  EXPECT_EQ(static_cast<std::uint64_t>(counter), 16'777'217u);
  const ProblemCounter largest = ProblemCountFromTyped(FLT_MAX);
  EXPECT_TRUE(largest + 1 > largest);
  EXPECT_TRUE(static_cast<float>(largest) == FLT_MAX);
  // The problem number is shown as the float nearest the count, in the number format.
  EXPECT_EQ(NumberText(static_cast<float>(counter)), " 1.677722E+07");
}

TEST_F(DrillLoopTest, ACountOfZeroGoesStraightToThePracticePrompt) {
  struct Row {
    int operation;
    int display_mode;
    std::string rows_1_to_4;
    std::uint8_t count_attribute;
    std::uint8_t practice_attribute;
  };
  const Row rows[] = {
      {1, 2, "\nHOW MANY PROBLEMS DO YOU WANT TO DO? 0\n\nDO YOU WANT TO PRACTICE AGAIN? N\n", 0x0B,
       0x13},
      {2, 2, "\nHOW MANY PROBLEMS DO YOU WANT TO DO? 0\n\nDO YOU WANT TO PRACTICE AGAIN? N\n", 0x0A,
       0x0A},
      {3, 3, "\nHOW MANY PROBLEMS DO YOU WANT TO DO? 0\n\nDO YOU WANT TO PRACTICE AGAIN? N\n", 0x0B,
       0x0B},
      {4, 2, "HOW MANY PROBLEMS DO YOU WANT TO DO? 0\n\nDO YOU WANT TO PRACTICE AGAIN? N\n\n", 0x0B,
       0x13},
      {1, 1, "\nHOW MANY PROBLEMS DO YOU WANT TO DO? 0\n\nDO YOU WANT TO PRACTICE AGAIN? N\n", 0x07,
       0x07},
      {4, 1, "\nHOW MANY PROBLEMS DO YOU WANT TO DO? 0\n\nDO YOU WANT TO PRACTICE AGAIN? N\n", 0x07,
       0x07},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(kDrillNames[r.operation]) + ", display mode " +
                 std::to_string(r.display_mode));
    Fresh(r.display_mode);  // the screen starts in 7 on 0, so every colour set shows
    Operation = r.operation;
    MoveCursor(20, 1);
    WriteText("cleared by the drill");
    platform.TypeLine("0");
    platform.TypeLine("N");
    RunDrill();
    EXPECT_EQ(Rows(1, 4), r.rows_1_to_4);
    EXPECT_EQ(Rows(5, 25), std::string(21, '\n'));
    const int count_row = r.rows_1_to_4[0] == '\n' ? 2 : 1;
    EXPECT_EQ(GetCell(count_row, 1).attribute, r.count_attribute);
    EXPECT_EQ(GetCell(count_row + 2, 1).attribute, r.practice_attribute);
    for (int outcome = 1; outcome <= 4; ++outcome) EXPECT_EQ(AnswerTally[r.operation][outcome], 0);
  }
}

TEST_F(DrillLoopTest, OnlyYOrLowerCaseYPractisesAgain) {
  const std::pair<const char*, Step> cases[] = {
      {"y", Step::MainMenu},     {"Y", Step::MainMenu}, {"  y  ", Step::MainMenu},
      {"yes", Step::Results},    {"N", Step::Results},  {"", Step::Results},
      {"\"Y\"", Step::MainMenu}, {"n", Step::Results},
  };
  for (auto [typed, next] : cases) {
    SCOPED_TRACE(typed);
    Fresh();
    Operation = 2;
    platform.TypeLine("0");
    platform.TypeLine(typed);
    EXPECT_EQ(RunDrill(), next);
  }
}

TEST_F(DrillLoopTest, TwoDrillsInARowAddToTheSameCounts) {
  Operation = 1;
  SoundSetting = 2;
  for (int drill = 0; drill < 2; ++drill) {
    platform.TypeLine("1");
    TypeAnswer(CorrectAnswers(1, 1)[0]);
    platform.TypeLine("y");
    EXPECT_EQ(RunDrill(), Step::MainMenu);
  }
  EXPECT_EQ(AnswerTally[1][1], 2);
}

TEST_F(DrillLoopTest, DivisionJudgesTheNumberATextAnswerBeginsWith) {
  const std::pair<const char*, float> cases[] = {
      {"12abc", 12}, {"abc", 0}, {"", 0}, {"1 2", 12}, {" 20 ", 20}, {"&H14", 20}, {"-3.5", -3.5f}};
  for (auto [typed, value] : cases) {
    SCOPED_TRACE(typed);
    Fresh(2);
    Operation = 4;
    FirstOperand = 120;
    SecondOperand = 6;
    Quotient = 12;
    TryNumber = 1;
    platform.TypeLine(typed);
    kDivisionDrill.draw_problem();
    TakeAnswer(kDivisionDrill);
    EXPECT_EQ(Answer, value);
    // Never asked for again: the verdict follows on row 8 or 9.
    EXPECT_EQ(platform.KeysLeft(), 0u);
    EXPECT_EQ(CursorRow(), 8);
    EXPECT_EQ(JudgeTry(kDivisionDrill), value == 12);
    EXPECT_EQ(Rows(8, 9),
              value == 12 ? "You are correct!\n\n" : "\nSorry, You are wrong! Try again!\n");
  }
}

TEST_F(DrillLoopTest, ARefusedAnswerLineIsAskedForAgainAndTheVerdictFollowsBelow) {
  Operation = 1;
  SoundSetting = 2;
  const float correct = CorrectAnswers(1, 1)[0];
  platform.TypeLine("1");
  platform.TypeLine("abc");
  platform.TypeLine(Whole(correct));
  platform.TypeLine("N");
  RunDrill();
  EXPECT_EQ(AnswerTally[1][1], 1);
  EXPECT_EQ(Rows(13, 19), "                                          abc\n\nRedo from start\n " +
                              Whole(correct) +
                              "\nYou are Correct!\n\nDO YOU WANT TO PRACTICE AGAIN? N\n");
}

}  // namespace
