// Placeholder keyboard until the line editor lands: keys, a plain line reader, a plain number.
#include "console/keyboard.h"

#include <cstdlib>

#include "console/screen.h"

std::string PollKey() {
  if (Keys().Empty()) CurrentPlatform().Wait(CurrentScreen(), TimePoint::min(), Keys());
  return Keys().Empty() ? std::string() : Keys().Pop();
}

std::string WaitForKey() {
  while (Keys().Empty()) {
    CurrentPlatform().Wait(CurrentScreen(), kForever, Keys());
    if (Keys().end_requested) {
      RestoreConsole();
      throw ProgramEnd{Keys().end_status};
    }
  }
  return Keys().Pop();
}

TypedValue ReadTypedLine(std::string_view prompt, bool question_mark, InputKind kind) {
  for (char c : prompt) PutChar(static_cast<std::uint8_t>(c));
  if (question_mark) {
    PutChar('?');
    PutChar(' ');
  }
  std::string line;
  for (std::string key = WaitForKey(); key != "\r"; key = WaitForKey()) {
    if (key.size() == 1) {
      line += key;
      PutChar(static_cast<std::uint8_t>(key[0]));
    }
  }
  NewLine();
  TypedValue value;
  if (kind == InputKind::Number)
    value.number = static_cast<float>(NumberValue(line));
  else
    value.text = line;
  return value;
}

double NumberValue(std::string_view text) {
  return std::atof(std::string(text).c_str());
}
