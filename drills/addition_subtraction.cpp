// Addition and Subtraction: the first number, below it the sign and the second number, and a
// rule, with both numbers' units in column 44 as on paper.
#include "console/screen.h"
#include "drills/drill_steps.h"

namespace {

void MakeAdditionOperands() {
  FirstOperand = RandomWhole(80, 10);  // 10 to 89
  SecondOperand = RandomWhole(80, 10);
}

void MakeSubtractionOperands() {
  FirstOperand = RandomWhole(200, 100);  // 100 to 299, always above the second number
  SecondOperand = RandomWhole(99, 1);    // 1 to 99
}

void DrawAdditionProblem() {
  ClearScreen();
  WriteProblemHeading(5, 34);
  // Both texts are ten characters, so the operand stays put; the colour style's starts with a
  // blank.
  if (InColour()) {
    SetColours(10);
    MoveCursor(10, 32);
    WriteText(" What is  ");
    SetColours(15);
  } else {
    MoveCursor(10, 32);
    WriteText("What is   ");
  }
  WriteNumberLine(FirstOperand);
  MoveCursor(11, 41);
  WriteText("+");
  WriteNumberLine(SecondOperand);
  MoveCursor(12, 42);
  WriteLine("----");
}

void DrawSubtractionProblem() {
  ClearScreen();
  WriteProblemHeading(5, 33);
  SetDrillColour(10);
  MoveCursor(10, 31);
  WriteText("What is   ");
  SetDrillColour(15);
  WriteNumberLine(FirstOperand);
  MoveCursor(11, 40);
  // One blank more before a one-digit number keeps its units in column 44.
  WriteText(SecondOperand < 10 ? "-  " : "- ");
  WriteNumberLine(SecondOperand);
  MoveCursor(12, 41);
  WriteLine("----");
}

float Sum() {
  return FirstOperand + SecondOperand;
}

float Difference() {
  return FirstOperand - SecondOperand;
}

}  // namespace

constinit const DrillSteps kAdditionDrill = {
    .make_operands = MakeAdditionOperands,
    .draw_problem = DrawAdditionProblem,
    .answer_position = CellPosition{13, 42},
    .correct_answer = Sum,
    .answer_kind = InputKind::Number,
    .column_entry = true,
    .count_prompt_colour = 11,
    .count_prompt_on_row_1_in_colour = false,
    .right_message = "You are Correct!",
    .empty_line_before_wrong_message = false,
    .wrong_message = "Sorry, You were wrong!",
    .tune_first_tone_ticks = 1,
    .wrong_tone = WrongToneRule::UnlessSoundOff,
    .right_pause = DrillPause::Ticks180,
    .wrong_pause = DrillPause::Ticks180,
    .reveal_pause = DrillPause::Ticks180,
    .practice_prompt_in_3_on_1 = true,
};

constinit const DrillSteps kSubtractionDrill = {
    .make_operands = MakeSubtractionOperands,
    .draw_problem = DrawSubtractionProblem,
    .answer_position = CellPosition{13, 42},
    .correct_answer = Difference,
    .answer_kind = InputKind::Number,
    .column_entry = true,
    .count_prompt_colour = 10,
    .count_prompt_on_row_1_in_colour = false,
    .right_message = "You are Correct!",
    .empty_line_before_wrong_message = false,
    .wrong_message = "Sorry, You were wrong!",
    .tune_first_tone_ticks = 10,
    .wrong_tone = WrongToneRule::OnlyWithSoundOn,
    .right_pause = DrillPause::Ticks180,
    .wrong_pause = DrillPause::Ticks180,
    .reveal_pause = DrillPause::ShortCount,
    .practice_prompt_in_3_on_1 = false,
};
