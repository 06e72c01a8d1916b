// The keyboard: the key buffer, single-key polling and typed-line input with its editor.
#pragma once

#include <string>
#include <string_view>

#include "console/platform.h"

// The oldest waiting key, or the empty text when none is waiting; never waits.
std::string PollKey();
// Blocks in the platform until a key arrives, then returns it as PollKey would.
std::string WaitForKey();

enum class InputKind { Number, Text };

struct TypedValue {
  float number = 0;  // for InputKind::Number
  std::string text;  // for InputKind::Text
};

// Writes the prompt (and "? " when asked), lets the pupil edit a line and converts it; a line
// that does not convert is asked for again after "Redo from start".
TypedValue ReadTypedLine(std::string_view prompt, bool question_mark, InputKind kind);
