// What the page's live region says as a run goes on: the questions, each problem as one
// sentence, the verdicts, the menu and its light bar, and nothing for keys typed into a line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "flow/run.h"
#include "platform/browser/screen_text.h"
#include "tests/support/headless.h"
#include "tests/support/temp_dir.h"

namespace {

using H = HeadlessPlatform;

// A pupil who listens: each screen the program waits on long enough to read is followed as the
// page follows it, and `answer` types what the pupil would after hearing it.
class Listener final : public HeadlessPlatform {
 public:
  void Wait(const ScreenState& screen, TimePoint deadline, KeyBuffer& keys) override {
    const bool settled = deadline == kForever || deadline - now >= std::chrono::milliseconds(500);
    if (settled && screen.generation != followed_) {
      followed_ = screen.generation;
      const std::vector<std::string> said = speech_.Follow(screen);

      heard.push_back(said);
      if (KeysLeft() == 0 && answer) answer(screen, said);
    }
    if (!keys.Empty()) return HeadlessPlatform::Wait(screen, deadline, keys);
    // The keys the script delivers, told to the speech as the page tells it.
    KeyBuffer delivered;
    HeadlessPlatform::Wait(screen, deadline, delivered);
    while (!delivered.Empty()) {
      std::string key = delivered.Pop();
      speech_.Typed(key);
      keys.Push(std::move(key));
    }
  }

  std::function<void(const ScreenState&, const std::vector<std::string>&)> answer;
  std::vector<std::vector<std::string>> heard;  // one entry per screen followed

 private:
  ScreenSpeech speech_;
  std::uint64_t followed_ = ~0ull;
};

bool Has(const std::vector<std::string>& said, const std::string& part) {
  for (const std::string& line : said) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

class ScreenSpeechTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.Made());
    ASSERT_EQ(chdir(dir_.Path().c_str()), 0);
    pupil_.adapter = {.ega_active = true, .ega_switch_setting = 9};  // the page's EGA
  }
  void TearDown() override { ASSERT_EQ(chdir("/"), 0); }

  // Every line said, in order, screen after screen.
  std::vector<std::string> Transcript() const {
    std::vector<std::string> lines;
    for (const auto& said : pupil_.heard) lines.insert(lines.end(), said.begin(), said.end());
    return lines;
  }

  TempDir dir_{"speech"};
  Listener pupil_;
};

TEST_F(ScreenSpeechTest, AWholeDrillIsSaidAsItAppearsAndTypingIsNotSaidAgain) {
  int bar_moves = 0;
  int tries = 0;
  pupil_.answer = [&](const ScreenState&, const std::vector<std::string>& said) {
    if (Has(said, "INSTRUCTIONS [Y/N]")) {
      pupil_.TypeLine("");
    } else if (Has(said, "PRESS THE ENTER KEY")) {
      pupil_.Press(H::Enter());
    } else if (Has(said, "Light bar on")) {
      pupil_.Press(++bar_moves == 1 ? H::Down() : bar_moves == 2 ? H::Up() : H::Enter());
    } else if (Has(said, "HOW MANY")) {
      pupil_.TypeLine("1");
    } else if (Has(said, "What is")) {
      // Wrong by a line of one digit, then by three digits, which end the answer themselves.
      pupil_.Type(++tries == 1 ? "0\r" : "000");
    }
  };
  EXPECT_THROW(RunProgram(pupil_), ScriptExhausted);
  const std::vector<std::string> expected = {
      "Dovrin-Sute Presents",
      "P I L A T R E V O K",
      "Arithmetic drills in four operations",
      "WOULD YOU LIKE INSTRUCTIONS [Y/N]?",
      "*** INSTRUCTIONS ***",
      "(1) Select the type of problems. There are four from the main menu.",
      "(2) Choose the number of problems you want to do.",
      "(3) Return to the main menu for another catagory or to end the tutorial.",
      "PRESS THE ENTER KEY FOR THE MAIN MENU.",
      "Pila Trevok",
      "Addition",
      "Subtraction",
      "Multiplication",
      "Division",
      "Toggle Sound",
      "End Program",
      "Light bar on Addition.",
      "Light bar on Subtraction.",
      "Light bar on Addition.",
      "HOW MANY PROBLEMS DO YOU WANT TO DO?",
      // The count typed, and the digit of the first try, are not said.
      "PROBLEM # 1",
      "What is 71 plus 38?",
      "Sorry, You were wrong!",
      // The next try's screen is drawn anew, so it is read again.
      "PROBLEM # 1",
      "What is 71 plus 38?",
      // Three digits end the answer: the row and the verdict change together.
      "000",
      "Sorry, You were wrong!",
      "PROBLEM # 1",
      "What is 71 plus 38?",
      "000",
      "The correct answer is 109",
      "DO YOU WANT TO PRACTICE AGAIN?",
  };
  EXPECT_EQ(Transcript(), expected);
}

TEST_F(ScreenSpeechTest, EachDrillsProblemIsOneSentence) {
  const struct {
    int entry;
    const char* sentence;
  } rows[] = {
      {1, R"(What is \d+ plus \d+\?)"},
      {2, R"(What is \d+ minus \d+\?)"},
      {3, R"(What is \d+ times \d\?)"},
      {4, R"(What is \d+ divided by \d+\?)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.entry);
    Listener pupil;
    pupil.adapter = {.ega_active = true, .ega_switch_setting = 9};
    int bar = 1;
    std::string problem;
    pupil.answer = [&](const ScreenState&, const std::vector<std::string>& said) {
      if (Has(said, "INSTRUCTIONS [Y/N]")) {
        pupil.TypeLine("N");
      } else if (Has(said, "Light bar on")) {
        pupil.Press(bar++ < row.entry ? H::Down() : H::Enter());
      } else if (Has(said, "HOW MANY")) {
        pupil.TypeLine("1");
      } else if (Has(said, "What is")) {
        for (const std::string& line : said) {
          if (line.starts_with("What is")) problem = line;
        }
      }
    };
    EXPECT_THROW(RunProgram(pupil), ScriptExhausted);
    EXPECT_TRUE(std::regex_match(problem, std::regex(row.sentence))) << problem;
  }
}

}  // namespace
