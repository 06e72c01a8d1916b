// Multiplication: a two-digit number times a one-digit number, one under the other with a rule;
// a typed answer is taken left of the problem.
#include "console/screen.h"
#include "drills/drill_steps.h"

namespace {

void MakeMultiplicationOperands() {
  FirstOperand = RandomWhole(10, 10);  // 10 to 19
  SecondOperand = RandomWhole(9, 1);   // 1 to 9
}

void DrawMultiplicationProblem() {
  ClearScreen();
  // The colour style puts the heading two rows higher.
  WriteProblemHeading(InColour() ? 3 : 5, 34);
  SetDrillColour(10);
  MoveCursor(10, 32);
  WriteText("What is   ");
  SetDrillColour(15);
  WriteNumberLine(FirstOperand);
  MoveCursor(11, 41);
  WriteText("x ");
  WriteNumberLine(SecondOperand);
  MoveCursor(12, 41);
  WriteLine("-----");
}

float Product() {
  return FirstOperand * SecondOperand;
}

}  // namespace

constinit const DrillSteps kMultiplicationDrill = {
    .make_operands = MakeMultiplicationOperands,
    .draw_problem = DrawMultiplicationProblem,
    .answer_position = CellPosition{13, 36},
    .correct_answer = Product,
    .answer_kind = InputKind::Number,
    .column_entry = true,
    .count_prompt_colour = 11,
    .count_prompt_on_row_1_in_colour = false,
    .right_message = "You are Correct!",
    .empty_line_before_wrong_message = false,
    .wrong_message = "Sorry, You were wrong!",
    .tune_first_tone_ticks = 10,
    .wrong_tone = WrongToneRule::OnlyWithSoundOn,
    .right_pause = DrillPause::ShortCount,
    .wrong_pause = DrillPause::ShortCount,
    .reveal_pause = DrillPause::ShortCount,
    .practice_prompt_in_3_on_1 = false,
};
