// Whole runs on the headless platform: a scripted pupil from start-up to the farewell, in each
// display mode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <utility>

#include "console/host.h"
#include "console/power_on.h"
#include "console/screen.h"
#include "flow/run.h"
#include "program/program_state.h"
#include "tests/support/headless.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using H = HeadlessPlatform;

// The random source as the drills draw from it, replayed so the pupil knows the answers.
class Draws {
 public:
  explicit Draws(std::uint32_t state) : x_(state) {}
  float Next() {
    x_ = static_cast<std::uint32_t>((std::uint64_t(x_) * 0xFD43FD + 0xC39EC3) & 0xFFFFFF);
    return static_cast<float>(x_) / 16777216.0f;
  }
  int Scaled(double scale, int offset) {
    return static_cast<int>(std::floor(Next() * scale)) + offset;
  }

 private:
  std::uint32_t x_;
};

// Keys of an answer given by column entry: units first; Enter unless three digits ended it.
std::string ColumnKeys(int answer) {
  std::string digits = std::to_string(answer);
  std::string keys(digits.rbegin(), digits.rend());
  return digits.size() == 3 ? keys : keys + H::Enter();
}

// Reads the counts of a results table from its cells: digits that end before each anchor column.
std::string CountsShown(const ScreenState& screen) {
  const int anchors[] = {0, 34, 47, 60, 71};
  std::string out;
  for (int op = 1; op <= 4; ++op) {
    for (int outcome = 1; outcome <= 4; ++outcome) {
      std::string digits;
      for (int column = anchors[outcome] - 1;
           std::isdigit(screen.At(8 + 2 * op, column).glyph) != 0; --column) {
        digits.insert(digits.begin(), static_cast<char>(screen.At(8 + 2 * op, column).glyph));
      }
      if (!digits.empty()) {
        out += std::to_string(op) + "/" + std::to_string(outcome) + "=" + digits + " ";
      }
    }
  }
  return out;
}

constexpr std::uint32_t kSeededState = 4192256;  // from the start-up clock 00:00:01.50

class WholeRunTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    old_dir_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("ptrevok-run-" + std::to_string(getpid()) + "-" + std::to_string(GetParam()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    // The display mode's adapter, and a wall clock that seeds the random state to kSeededState.
    const int mode = GetParam();
    platform.adapter = mode == 1   ? VideoAdapter{false, 0, 7}
                       : mode == 2 ? VideoAdapter{false, 0, 3}
                                   : VideoAdapter{true, 9, 3};
    platform.wall = {0, 0, 1, 50};
  }
  void TearDown() override {
    fs::current_path(old_dir_);
    fs::remove_all(dir_);
  }

  // Chooses a menu entry: the light bar in display mode 3, a digit otherwise.
  void Choose(int entry) {
    if (GetParam() == 3) {
      while (bar_ != entry) {
        platform.Press(H::Down());
        bar_ = bar_ % 6 + 1;
      }
      platform.Press(H::Enter());
    } else {
      platform.Type(std::to_string(entry));
    }
  }

  HeadlessPlatform platform;
  fs::path old_dir_;
  fs::path dir_;
  int bar_ = 1;
};

TEST_P(WholeRunTest, FromStartUpToTheFarewell) {
  Draws draws(kSeededState);

  platform.TypeLine("");       // instructions, please
  platform.Press(H::Enter());  // leave them
  // Addition, right at the first try.
  Choose(1);
  platform.TypeLine("1");
  const int a1 = draws.Scaled(80, 10), a2 = draws.Scaled(80, 10);
  platform.Type(ColumnKeys(a1 + a2));
  platform.TypeLine("y");
  // Subtraction.
  Choose(2);
  platform.TypeLine("1");
  const int s1 = draws.Scaled(200, 100), s2 = draws.Scaled(99, 1);
  platform.Type(ColumnKeys(s1 - s2));
  platform.TypeLine("Y");
  // Multiplication.
  Choose(3);
  platform.TypeLine("1");
  const int m1 = draws.Scaled(10, 10), m2 = draws.Scaled(9, 1);
  platform.Type(ColumnKeys(m1 * m2));
  platform.TypeLine("y");
  // Division, answered as a typed line, then off to the results.
  Choose(4);
  platform.TypeLine("1");
  draws.Scaled(20, 1);
  const int quotient = draws.Scaled(21, 10);
  platform.TypeLine(std::to_string(quotient));
  platform.TypeLine("n");
  platform.Press(H::Enter());  // leave the results table
  platform.Type("n");          // do not quit
  // One more Addition drill, wrong three times.
  Choose(1);
  platform.TypeLine("1");
  platform.Type("\r\r\r");
  platform.TypeLine("");
  platform.Press(H::Enter());
  platform.Type("y");  // quit

  // The counts of each results table shown: "op/outcome=count" for every cell that shows one.
  std::vector<std::string> tables;
  bool farewell_seen = false;
  platform.on_present = [&](const ScreenState& screen) {
    if (DumpRows(screen, 3, 3).find("RESULTS") != std::string::npos &&
        DumpRows(screen, 18, 18).find("Press the <Enter/Return> key") != std::string::npos) {
      const std::string counts = CountsShown(screen);
      if (tables.empty() || tables.back() != counts) tables.push_back(counts);
    }
    if (DumpRows(screen, 1, 25).find("Thank-You for using") != std::string::npos)
      farewell_seen = true;
  };

  const ProgramEnd result = RunProgram(platform);
  EXPECT_EQ(result.status, 0) << result.message;
  EXPECT_EQ(platform.KeysLeft(), 0u);
  EXPECT_TRUE(farewell_seen);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0], "1/1=1 2/1=1 3/1=1 4/1=1 ");
  EXPECT_EQ(tables[1], "1/1=1 1/4=1 2/1=1 3/1=1 4/1=1 ");  // the sums since start-up
  EXPECT_EQ(AnswerTally[1][1], 1);
  EXPECT_EQ(AnswerTally[1][4], 1);
  EXPECT_EQ(AnswerTally[2][1], 1);
  EXPECT_EQ(AnswerTally[3][1], 1);
  EXPECT_EQ(AnswerTally[4][1], 1);
  // The run ends on a cleared text screen.
  EXPECT_EQ(CurrentScreen().mode, ScreenMode::Text);
  EXPECT_EQ(DumpRows(CurrentScreen(), 1, 25), std::string(25, '\n'));
  EXPECT_EQ(platform.restores, 1);
}

// The sound setting is 0 until the pupil uses Toggle Sound: every right answer is silent, and only
// Addition sounds its wrong tone; the other drills keep quiet on a wrong answer too.
TEST_P(WholeRunTest, UntilSoundIsToggledOnlyAdditionsWrongAnswersSound) {
  Draws draws(kSeededState);

  platform.TypeLine("N");  // no instructions
  // Each drill: one problem, wrong at the first try, right at the second.
  Choose(1);
  platform.TypeLine("1");
  const int a1 = draws.Scaled(80, 10), a2 = draws.Scaled(80, 10);
  platform.Type(ColumnKeys(0) + ColumnKeys(a1 + a2));
  platform.TypeLine("y");
  Choose(2);
  platform.TypeLine("1");
  const int s1 = draws.Scaled(200, 100), s2 = draws.Scaled(99, 1);
  platform.Type(ColumnKeys(0) + ColumnKeys(s1 - s2));
  platform.TypeLine("y");
  Choose(3);
  platform.TypeLine("1");
  const int m1 = draws.Scaled(10, 10), m2 = draws.Scaled(9, 1);
  platform.Type(ColumnKeys(0) + ColumnKeys(m1 * m2));
  platform.TypeLine("y");
  Choose(4);
  platform.TypeLine("1");
  draws.Scaled(20, 1);
  const int quotient = draws.Scaled(21, 10);
  platform.TypeLine("0");
  platform.TypeLine(std::to_string(quotient));
  platform.TypeLine("n");
  platform.Press(H::Enter());  // leave the results table
  platform.Type("y");          // quit

  const ProgramEnd result = RunProgram(platform);
  EXPECT_EQ(result.status, 0) << result.message;
  EXPECT_EQ(platform.KeysLeft(), 0u);
  for (int op = 1; op <= 4; ++op) EXPECT_EQ(AnswerTally[op][2], 1) << "drill " << op;
  // Addition's wrong tone, and nothing else: no right-answer tune, no other drill's wrong tone.
  ASSERT_EQ(platform.tones.size(), 1u);
  EXPECT_EQ(platform.tones[0].freq_hz, 46);
}

INSTANTIATE_TEST_SUITE_P(DisplayModes, WholeRunTest, ::testing::Values(1, 2, 3),
                         [](const auto& info) {
                           return "DisplayMode" + std::to_string(info.param);
                         });

// The failure report names the step that was running by its place number. The numbers are part
// of what a teacher may be told to read out, so they stay as they are whatever the list becomes.
TEST(FailurePlaces, EachStepReportsItsOwnPlace) {
  const std::pair<Step, int> cases[] = {
      {Step::Title, 1100}, {Step::Instructions, 1200}, {Step::MainMenu, 1300},
      {Step::Drill, 1400}, {Step::SoundToggle, 1500},  {Step::Results, 1600},
      {Step::Quit, 1700},  {Step::Farewell, 1800},
  };
  for (auto [step, place] : cases) {
    SCOPED_TRACE(place);
    EXPECT_EQ(FailurePlace(step), place);
    // A failure as the step's screen is first shown reports the step's place.
    HeadlessPlatform platform;
    platform.on_present = [](const ScreenState&) { FailIllegalCall(); };
    AttachPlatform(platform);
    ResetProgramState();
    DisplayMode = 2;
    Operation = 1;
    int reported = 0;
    try {
      Show(step);
    } catch (const Failure& failure) {
      reported = failure.place;
    }
    EXPECT_EQ(reported, place);
  }
  EXPECT_EQ(kStartUpPlace, 1000);
}

TEST(FailurePlaces, AFailureInTheFirstScreenIsReportedWithItsPlace) {
  struct Case {
    const char* what;
    bool fails_again;  // every presenting fails, the report's own included
    const char* message;
  };
  const Case cases[] = {
      {"one failure", false, "failure 5 (Illegal function call) at place 1100"},
      {"a failure while the report waits for its key", true, "failure 5 during the failure report"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir("places");
    ASSERT_TRUE(dir.Made());
    const fs::path old_dir = fs::current_path();
    fs::current_path(dir.Path());  // start-up writes its configuration file here
    HeadlessPlatform platform;
    platform.sees_standard_error = false;  // the report waits for a key, as in a window
    platform.Type("x");
    bool failed = false;
    platform.on_present = [&](const ScreenState&) {
      if (!std::exchange(failed, true) || c.fails_again) FailIllegalCall();
    };
    const ProgramEnd result = RunProgram(platform);
    fs::current_path(old_dir);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
  }
}

}  // namespace
