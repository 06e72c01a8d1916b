// The drill loop shared by the four drills: count prompt, problems with three tries each,
// judging with messages, tones and pauses, the answer counters, and the practice prompt.
#include "drills/drill.h"

#include <array>
#include <cmath>
#include <limits>

#include "console/keyboard.h"
#include "console/number_reading.h"
#include "console/screen.h"
#include "console/timing.h"
#include "drills/column_entry.h"
#include "drills/drill_steps.h"
#include "program/program_state.h"

ProblemCounter ProblemCount = 0;
float ProblemNumber = 0;
int TryNumber = 0;
float FirstOperand = 0;
float SecondOperand = 0;
float Quotient = 0;
float Answer = 0;

namespace {

constexpr int kTries = 3;
constexpr int kNotSolved = 4;  // the outcome of a problem wrong at all three tries
constexpr int kWrongToneHz = 46;
constexpr float kWrongToneTicks = 10;

constexpr std::array<const DrillSteps*, 4> kDrills = {&kAdditionDrill, &kSubtractionDrill,
                                                      &kMultiplicationDrill, &kDivisionDrill};

void MakePause(DrillPause pause) {
  if (pause == DrillPause::Ticks180) {
    PauseTicks(180);
  } else {
    CountedPause(2500);
  }
}

void PlayRightAnswerTune(float first_tone_ticks) {
  PlayTone(2500, first_tone_ticks);
  PlayTone(1250, 10);
  PlayTone(3250, 10);
  PlayTone(2450, 10);
}

bool WrongToneSounds(WrongToneRule rule) {
  if (rule == WrongToneRule::UnlessSoundOff) return SoundSetting != 2;
  return SoundSetting == 1;
}

// A text answer's value as the single-precision Answer holds it; a value beyond the single
// range becomes an infinity of its sign, which no correct answer equals.
float SingleValue(double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (std::fabs(value) > kLargest) return static_cast<float>(std::copysign(INFINITY, value));
  return static_cast<float>(value);
}

}  // namespace

const DrillSteps& StepsOf(int operation) {
  return *kDrills.at(static_cast<std::size_t>(operation - 1));
}

ProblemCounter ProblemCountFromTyped(float typed) {
  return static_cast<ProblemCounter>(std::fabs(std::floor(typed)));
}

bool InColour() {
  return DisplayMode == 2 || DisplayMode == 3;
}

void SetDrillColour(int foreground) {
  if (InColour()) SetColours(foreground);
}

void WriteProblemHeading(int row, int column) {
  MoveCursor(row, column);
  SetDrillColour(13);
  WriteText("PROBLEM #");
  SetDrillColour(14);
  WriteNumberLine(ProblemNumber);
}

float RandomWhole(int count, int lowest) {
  // The product is exact in double precision, so the floor is that of the exact value.
  const double r = RandomFraction();
  return static_cast<float>(std::floor(r * count) + lowest);
}

void TakeAnswer(const DrillSteps& steps) {
  if (steps.column_entry && EntryStyle == 2) {
    ColumnAnswerEntry();
    return;
  }
  if (steps.answer_position) MoveCursor(steps.answer_position->row, steps.answer_position->column);
  const TypedValue typed = ReadTypedLine(" ", false, steps.answer_kind);
  Answer =
      steps.answer_kind == InputKind::Number ? typed.number : SingleValue(NumberValue(typed.text));
}

bool JudgeTry(const DrillSteps& steps) {
  const float correct = steps.correct_answer();
  if (Answer == correct) {
    WriteLine(steps.right_message);
    if (SoundSetting == 1) PlayRightAnswerTune(steps.tune_first_tone_ticks);
    AnswerTally[Operation][TryNumber] += 1;
    MakePause(steps.right_pause);
    return true;
  }
  if (TryNumber == kTries) {
    WriteText("The correct answer is ");
    WriteNumberLine(correct);
    AnswerTally[Operation][kNotSolved] += 1;
    MakePause(steps.reveal_pause);
    return true;
  }
  if (steps.empty_line_before_wrong_message) WriteLine();
  WriteLine(steps.wrong_message);
  if (WrongToneSounds(steps.wrong_tone)) PlayTone(kWrongToneHz, kWrongToneTicks);
  MakePause(steps.wrong_pause);
  return false;
}

Step RunDrill() {
  const DrillSteps& steps = StepsOf(Operation);

  ClearScreen();
  SetDrillColour(steps.count_prompt_colour);
  if (!(InColour() && steps.count_prompt_on_row_1_in_colour)) WriteLine();
  const TypedValue count =
      ReadTypedLine("HOW MANY PROBLEMS DO YOU WANT TO DO", true, InputKind::Number);
  ProblemCount = ProblemCountFromTyped(count.number);

  for (ProblemCounter problem = 1; problem <= ProblemCount; ++problem) {
    ProblemNumber = static_cast<float>(problem);
    steps.make_operands();
    for (TryNumber = 1; TryNumber <= kTries; ++TryNumber) {
      steps.draw_problem();
      TakeAnswer(steps);
      if (JudgeTry(steps)) break;
    }
  }

  // The last problem and its verdict stay in view above the prompt.
  if (steps.practice_prompt_in_3_on_1 && InColour()) SetColours(3, 1);
  WriteLine();
  const TypedValue again = ReadTypedLine("DO YOU WANT TO PRACTICE AGAIN", true, InputKind::Text);
  return again.text == "Y" || again.text == "y" ? Step::MainMenu : Step::Results;
}
