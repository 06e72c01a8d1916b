// Terminal keys as PC keys: a character code, or 0 and a scan code for keys without one.
#pragma once

#include <cstdint>
#include <optional>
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

// Characters from the bytes a terminal sends, one byte at a time. A byte that cannot be part of a
// UTF-8 character (a Latin-1 terminal's letters, a stray continuation, an overlong or surrogate
// form) is dropped alone: the bytes after it still count.
class Utf8Decoder {
 public:
  // The character `byte` completes, if any.
  std::optional<char32_t> Feed(std::uint8_t byte);
  // Forgets a character begun but not finished (a key code came between its bytes).
  void Reset() { needed_ = 0; }

 private:
  char32_t partial_ = 0;
  int needed_ = 0;              // continuation bytes still to come
  std::uint8_t lowest_ = 0x80;  // the range the next continuation byte must lie in
  std::uint8_t highest_ = 0xBF;
};
