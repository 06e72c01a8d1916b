// Division: one line "What is", dividend, division sign, divisor, "=", with the answer typed
// after the "=". A problem is made from its answer, so it always divides exactly.
#include "console/screen.h"
#include "drills/drill_steps.h"

namespace {

constexpr char kDivisionSign[] = "\xF6";  // code page 437 character 246

void MakeDivisionOperands() {
  SecondOperand = RandomWhole(20, 1);  // divisor, 1 to 20
  Quotient = RandomWhole(21, 10);      // 10 to 30
  FirstOperand = SecondOperand * Quotient;
}

void DrawDivisionProblem() {
  ClearScreen();
  WriteProblemHeading(5, 34);
  WriteLine();
  // The plain style's text is one blank shorter, so its line stands one column further left.
  if (InColour()) {
    SetColours(10);
    MoveCursor(7, 32);
    WriteText("What is  ");
    SetColours(15);
  } else {
    MoveCursor(7, 32);
    WriteText("What is ");
  }
  WriteNumber(FirstOperand);
  WriteText(" ");
  WriteText(kDivisionSign);
  WriteText(" ");
  WriteNumber(SecondOperand);
  WriteText("=");
}

float QuotientAnswer() {
  return Quotient;
}

}  // namespace

constinit const DrillSteps kDivisionDrill = {
    .make_operands = MakeDivisionOperands,
    .draw_problem = DrawDivisionProblem,
    .answer_position = std::nullopt,
    .correct_answer = QuotientAnswer,
    .answer_kind = InputKind::Text,
    .column_entry = false,
    .count_prompt_colour = 11,
    .count_prompt_on_row_1_in_colour = true,
    .right_message = "You are correct!",
    .empty_line_before_wrong_message = true,
    .wrong_message = "Sorry, You are wrong! Try again!",
    .tune_first_tone_ticks = 1,
    .wrong_tone = WrongToneRule::OnlyWithSoundOn,
    .right_pause = DrillPause::Ticks180,
    .wrong_pause = DrillPause::Ticks180,
    .reveal_pause = DrillPause::Ticks180,
    .practice_prompt_in_3_on_1 = true,
};
