// Terminal keys as PC keys: a character code, or 0 and a scan code for keys without one.
#pragma once

#include <string>

// Key codes ncurses gives the Ctrl+arrow family; they are numbered when the terminal is opened
// (the terminal description names them kLFT5, kRIT5, kEND5, kHOM5). -1 when unknown.
struct ExtendedKeyCodes {
  int ctrl_left = -1;
  int ctrl_right = -1;
  int ctrl_end = -1;
  int ctrl_home = -1;
};

// The PC key for an ncurses function-key code; empty for a key the PC keyboard has no code for.
std::string PcKeyFromKeyCode(int key_code, const ExtendedKeyCodes& extended);

// The PC key for a typed character: ASCII and control codes as they are (DEL and newline read as
// Backspace and Enter), others through code page 437's codes 128-255; empty when it has none.
std::string PcKeyFromCharacter(char32_t character);
