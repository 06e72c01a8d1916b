// What the page's live region says as a run goes on: the questions, each problem as one
// sentence, the pupil's answer before its verdict, the verdicts, the menu and its light bar, the
// results table with each count's column, key hints by the keys' names, and nothing for keys
// as they are typed into a line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "flow/run.h"
#include "platform/screen_text/screen_text.h"
#include "program/program_state.h"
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
      speech_.ColumnAnswers(EntryStyle == 2);  // as the page tells it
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

const std::string kColumnEntrySaid =
    "Type the answer from the right: units first, then tens, then hundreds; Enter ends an answer "
    "of fewer than three digits.";

bool Has(const std::vector<std::string>& said, const std::string& part) {
  for (const std::string& line : said) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

// Every line said, in order, screen after screen.
std::vector<std::string> Transcript(const Listener& pupil) {
  std::vector<std::string> lines;
  for (const auto& said : pupil.heard) lines.insert(lines.end(), said.begin(), said.end());
  return lines;
}

// The problem said among these lines, or nothing.
std::string Problem(const std::vector<std::string>& said) {
  for (const std::string& line : said) {
    if (line.starts_with("What is")) return line;
  }
  return {};
}

// The answer to a problem as it is said: "What is 71 plus 38?" is 109.
int Solve(const std::string& sentence) {
  static const std::regex kProblem(R"(What is (\d+) (plus|minus|times|divided by) (\d+)\?)");
  std::smatch m;
  if (!std::regex_match(sentence, m, kProblem)) {
    ADD_FAILURE() << "not a problem: " << sentence;
    return 0;
  }
  const int a = std::stoi(m[1]), b = std::stoi(m[3]);
  return m[2] == "plus" ? a + b : m[2] == "minus" ? a - b : m[2] == "times" ? a * b : a / b;
}

// The keys that give `answer`: digit by digit from the units, ended by Enter or by the third
// digit, in column entry; else a typed line.
std::string AnswerKeys(const std::string& answer, bool column_entry) {
  if (!column_entry) return answer + H::Enter();
  const std::string digits(answer.rbegin(), answer.rend());
  return answer.size() < 3 ? digits + H::Enter() : digits;
}

// Chooses main menu entry `entry` (1 to 6) as a pupil who listens: by its digit where the menu
// says "1 for Addition", else by moving the light bar until it is said to be on the entry.
void ChooseFromMenu(Listener& pupil, const std::vector<std::string>& said, int entry) {
  static const std::vector<std::string> kEntries = {"Addition", "Subtraction",  "Multiplication",
                                                    "Division", "Toggle Sound", "End Program"};
  if (Has(said, "1 for Addition")) return pupil.Type(std::to_string(entry));
  for (std::size_t on = 0; on < kEntries.size(); ++on) {
    if (!Has(said, "Light bar on " + kEntries[on] + ".")) continue;
    const int from = static_cast<int>(on) + 1;
    return pupil.Press(from == entry ? H::Enter() : from < entry ? H::Down() : H::Up());
  }
}

class ScreenSpeechTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.Made());
    ASSERT_EQ(chdir(dir_.Path().c_str()), 0);
    pupil_.adapter = {.ega_active = true, .ega_switch_setting = 9};  // the page's EGA
  }
  void TearDown() override { ASSERT_EQ(chdir("/"), 0); }

  TempDir dir_{"speech"};
  Listener pupil_;
};

TEST_F(ScreenSpeechTest, AWholeDrillIsSaidAsItAppearsAndTypingIsNotSaidAgain) {
  int bar_moves = 0;
  int tries = 0;
  pupil_.answer = [&](const ScreenState&, const std::vector<std::string>& said) {
    if (Has(said, "INSTRUCTIONS Y or N")) {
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
      "PILA TREVOK",  // spaced out on the screen
      "v1.0",
      "WOULD YOU LIKE INSTRUCTIONS Y or N?",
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
      // The count typed, and the digit of the first try, are not said as they are typed; the
      // answer is said once Enter ends it.
      "PROBLEM # 1",
      "What is 71 plus 38?",
      kColumnEntrySaid,  // the first problem answered by columns says how, once
      "0",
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
  EXPECT_EQ(Transcript(pupil_), expected);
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
      if (Has(said, "INSTRUCTIONS Y or N")) {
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

TEST_F(ScreenSpeechTest, ThePupilsAnswerIsSaidBeforeItsVerdict) {
  const struct {
    int entry_style;  // 1 typed answers, 2 digit by digit
    const char* keys;
    const char* said;
  } rows[] = {
      {1, "5\r", "5"},      {1, "999\r", "999"},
      {2, "5\r", "5"},      {2, "999", "999"},  // the third digit ends the answer
      {2, "21\r", "12"},                        // units first: said as the screen shows it
      {1, "5\b12\r", "12"},  // Backspace takes the 5 back; nothing is said until Enter
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "entry style " << row.entry_style << ", keys "
                                    << testing::PrintToString(std::string(row.keys)));
    std::ofstream("PTREVOK.CFG") << " " << row.entry_style << " \r\n";
    Listener pupil;
    pupil.adapter = {.ega_active = true, .ega_switch_setting = 9};
    bool answered = false;
    pupil.answer = [&](const ScreenState&, const std::vector<std::string>& said) {
      if (Has(said, "INSTRUCTIONS Y or N")) {
        pupil.TypeLine("N");
      } else if (Has(said, "Light bar on Addition.")) {
        pupil.Press(H::Enter());
      } else if (Has(said, "HOW MANY")) {
        pupil.TypeLine("1");
      } else if (!Problem(said).empty() && !answered) {
        answered = true;
        pupil.Type(row.keys);  // every sum is 20 or more: a wrong answer
      }
    };
    EXPECT_THROW(RunProgram(pupil), ScriptExhausted);
    const std::vector<std::string> lines = Transcript(pupil);
    const auto problem = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.starts_with("What is");
    });
    const auto answer = problem + (row.entry_style == 2 ? 2 : 1);  // past how columns go
    ASSERT_GE(std::distance(answer, lines.end()), 2);
    EXPECT_EQ(std::vector<std::string>(answer, answer + 2),
              (std::vector<std::string>{row.said, "Sorry, You were wrong!"}));
  }
}

// How a column answer is typed is said once a run, just after the first problem whose answer
// goes by columns: never for typed answers, nor for Division, whose answers are always typed.
TEST_F(ScreenSpeechTest, HowColumnAnswersAreTypedIsSaidOnceAtTheFirstSuchProblem) {
  const struct {
    int entry_style;
    int entry;  // of the menu
    bool said;
  } rows[] = {{2, 1, true}, {2, 2, true}, {2, 3, true}, {2, 4, false}, {1, 1, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message()
                 << "entry style " << row.entry_style << ", entry " << row.entry);
    std::ofstream("PTREVOK.CFG") << " " << row.entry_style << " \r\n";
    Listener pupil;
    pupil.adapter = {.ega_active = true, .ega_switch_setting = 9};
    int bar = 1;
    int drills = 0;
    pupil.answer = [&](const ScreenState&, const std::vector<std::string>& said) {
      if (Has(said, "INSTRUCTIONS Y or N")) {
        pupil.TypeLine("N");
      } else if (Has(said, "Light bar on")) {
        pupil.Press(bar < row.entry ? H::Down() : H::Enter());
        bar += bar < row.entry ? 1 : 0;
      } else if (Has(said, "HOW MANY")) {
        pupil.TypeLine("2");
      } else if (!Problem(said).empty()) {
        const std::string answer = std::to_string(Solve(Problem(said)));
        pupil.Type(AnswerKeys(answer, row.entry_style == 2 && row.entry != 4));
      } else if (Has(said, "PRACTICE AGAIN")) {
        pupil.TypeLine(++drills == 1 ? "Y" : "N");  // a second drill in the same run
      }
    };
    EXPECT_THROW(RunProgram(pupil), ScriptExhausted);
    const std::vector<std::string> lines = Transcript(pupil);
    const auto first = std::find(lines.begin(), lines.end(), kColumnEntrySaid);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kColumnEntrySaid), row.said ? 1 : 0);
    if (row.said && first != lines.end()) {
      const auto problem = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("What is");
      });
      EXPECT_EQ(first, problem + 1);
    }
    EXPECT_EQ(drills, 2);
  }
}

TEST_F(ScreenSpeechTest, TheResultsTableIsSaidWithEachCountsColumnAndTheFarewellAsWords) {
  // For each drill in menu order, the try that solves each of its problems (4: none does).
  // Subtraction and Multiplication differ only in the column that holds their 1.
  const std::vector<std::vector<int>> plans = {{1, 2, 3, 4}, {2}, {1}, std::vector<int>(10, 4)};
  const std::vector<std::string> expected = {
      "RESULTS",
      "PROBLEM TYPE; CORRECT ANSWERS: 1st TRY, 2nd TRY, 3rd TRY; WRONG ANSWERS.",
      "ADDITION: 1st TRY 1, 2nd TRY 1, 3rd TRY 1, WRONG ANSWERS 1.",
      "SUBTRACTION: 1st TRY 0, 2nd TRY 1, 3rd TRY 0, WRONG ANSWERS 0.",
      "MULTIPLICATION: 1st TRY 1, 2nd TRY 0, 3rd TRY 0, WRONG ANSWERS 0.",
      "DIVISION: 1st TRY 0, 2nd TRY 0, 3rd TRY 0, WRONG ANSWERS 10.",
      "Press the Enter or Return key.",
      "Are you sure you want to quit?",
      "Y for yes or N for no",
      "Thank-You for using",
      "Pila Trevok",  // spaced out on the screen
  };
  // The table ruled with line characters on the text screen, and with pixels in the EGA style.
  for (const VideoAdapter adapter : {VideoAdapter{false, 0, 7}, VideoAdapter{true, 9, 3}}) {
    SCOPED_TRACE(adapter.ega_active ? "EGA" : "monochrome");
    Listener pupil;
    pupil.adapter = adapter;
    std::size_t drill = 0, problem = 0;
    int tries = 0;
    pupil.answer = [&](const ScreenState&, const std::vector<std::string>& said) {
      if (Has(said, "INSTRUCTIONS Y or N")) {
        pupil.TypeLine("N");
      } else if (Has(said, "HOW MANY")) {
        pupil.TypeLine(std::to_string(plans[drill].size()));
        problem = 0;
        tries = 0;
      } else if (const std::string sentence = Problem(said); !sentence.empty()) {
        const bool solves = ++tries == plans[drill][problem];
        pupil.Type(AnswerKeys(solves ? std::to_string(Solve(sentence)) : "0", drill != 3));
        if (solves || tries == 3) {
          ++problem;
          tries = 0;
        }
      } else if (Has(said, "PRACTICE AGAIN")) {
        pupil.TypeLine(++drill < plans.size() ? "Y" : "N");
      } else if (Has(said, "Press the Enter or Return key.")) {
        pupil.Press(H::Enter());
      } else if (Has(said, "Y for yes or N for no")) {
        pupil.Type("y");
      } else {
        ChooseFromMenu(pupil, said, static_cast<int>(drill) + 1);
      }
    };
    EXPECT_EQ(RunProgram(pupil).status, 0);
    const std::vector<std::string> lines = Transcript(pupil);
    const auto results = std::find(lines.begin(), lines.end(), "RESULTS");
    EXPECT_EQ(std::vector<std::string>(results, lines.end()), expected);
    // The plain style's menu is chosen by digits, and says so.
    EXPECT_EQ(Has(lines, "1 for Addition"), !adapter.ega_active);
  }
}

}  // namespace
