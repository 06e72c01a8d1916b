// What the four drills have in common and where they differ: the drill's working values, one
// table of steps and variations per operation, and the helpers their drawings share. The drill
// loop knows the operations only through this table.
#pragma once

#include <optional>
#include <string_view>

#include "console/keyboard.h"

// Problems are counted exactly for every count a single-precision number can hold (all finite
// floats lie below 2 to the 128th), so a count past 16,777,216 still ends, which a float counter
// stepping by 1 never would.
__extension__ typedef unsigned __int128 ProblemCounter;

// The working values of the drill in progress; one drill runs at a time.
extern ProblemCounter ProblemCount;
extern float ProblemNumber;  // shown after "PROBLEM #"
extern int TryNumber;        // 1 to 3
extern float FirstOperand;
extern float SecondOperand;
extern float Quotient;  // Division only: the correct answer
extern float Answer;

enum class DrillPause { Ticks180, ShortCount };
enum class WrongToneRule { UnlessSoundOff, OnlyWithSoundOn };

struct CellPosition {
  int row = 1;
  int column = 1;
};

struct DrillSteps {
  void (*make_operands)();
  // Begins by clearing the screen; in display modes 2 and 3 leaves colour 15 set for the
  // answer and the messages.
  void (*draw_problem)();
  // Where the answer prompt is written; none: right after the problem line.
  std::optional<CellPosition> answer_position;
  float (*correct_answer)();
  // A text answer is judged by its numeric value and never asked for again.
  InputKind answer_kind;
  bool column_entry;  // takes column answer entry when EntryStyle is 2

  int count_prompt_colour;               // display modes 2 and 3
  bool count_prompt_on_row_1_in_colour;  // no empty line before it in display modes 2 and 3
  std::string_view right_message;
  bool empty_line_before_wrong_message;
  std::string_view wrong_message;
  float tune_first_tone_ticks;
  WrongToneRule wrong_tone;
  DrillPause right_pause;
  DrillPause wrong_pause;
  DrillPause reveal_pause;
  bool practice_prompt_in_3_on_1;  // display modes 2 and 3
};

extern const DrillSteps kAdditionDrill;
extern const DrillSteps kSubtractionDrill;
extern const DrillSteps kMultiplicationDrill;
extern const DrillSteps kDivisionDrill;

// The steps of Operation 1-4.
const DrillSteps& StepsOf(int operation);

// Floor first, then the absolute value: 2.9 gives 2, -3.7 gives 4, -0.5 gives 1.
ProblemCounter ProblemCountFromTyped(float typed);

// One try's answer into Answer: column answer entry or a typed line at the answer position.
// The cursor is left at column 1 of the row below the answer.
void TakeAnswer(const DrillSteps& steps);
// Writes the verdict, sounds what the sound setting allows, counts a finished problem in
// AnswerTally and pauses. True when the problem is finished.
bool JudgeTry(const DrillSteps& steps);

// Shared by the drawings.
bool InColour();                      // display modes 2 and 3; display mode 1 sets no colour at all
void SetDrillColour(int foreground);  // only in display modes 2 and 3
// "PROBLEM #" and ProblemNumber at the position, in colours 13 and 14.
void WriteProblemHeading(int row, int column);
// A whole number drawn uniformly from `count` values starting at `lowest`.
float RandomWhole(int count, int lowest);
