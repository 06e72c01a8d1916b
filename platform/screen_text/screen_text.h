// The console's screen as text for the page: each row as the pupil reads it, the whole screen for
// the page's own tests, and the sentences its live region says as screens appear.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/platform.h"

// The 25 rows as shown, in UTF-8, one line each: what the page's tests read.
std::string ScreenText(const ScreenState& screen);

// The words of one row: frames, shades and blocks left out, blanks run together, and decoration
// of nothing but arrowheads (">>>>") dropped.
std::string RowWords(const ScreenState& screen, int row);

// Follows the screens the program waits on and says what a sighted pupil would read as each
// appears: the rows that are new, a problem as one sentence, the results table as sentences
// naming each count's column, key hints as the keys' names, and the entry under the light bar.
// Keys typed into a line are not said as they are typed, but what they typed is said once the
// program answers it; a screen that lost words is read again whole. The first problem answered
// digit by digit says how such an answer is typed.
class ScreenSpeech {
 public:
  // A key the program was given (a PC key text), since the last screen followed.
  void Typed(std::string_view key);
  // Whether Addition's, Subtraction's and Multiplication's answers go in digit by digit (the
  // program's entry style), which the screen does not show until a digit is typed.
  void ColumnAnswers(bool digit_by_digit) { column_answers_ = digit_by_digit; }
  // What to say of a screen the program waits on; nothing when nothing new is shown.
  std::vector<std::string> Follow(const ScreenState& screen);
  void Forget() { *this = ScreenSpeech{}; }

 private:
  std::array<std::string, kRows> rows_{};  // as last followed
  std::array<std::string, kRows> read_{};  // as last said, typing left out
  bool any_key_ = false;
  bool only_editing_keys_ = true;
  bool column_answers_ = false;
  bool told_column_entry_ = false;
  std::string light_bar_;
};
