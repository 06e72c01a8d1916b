// Decoding of the keys ncurses reads into PC key codes.
#include "platform/terminal/terminal_keys.h"

#include <curses.h>

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace {

// ncurses' codes for the keys whose PC key is a scan code of their own.
struct ScannedKey {
  int key_code;
  std::uint8_t scan;
};
constexpr ScannedKey kScannedKeys[] = {
    {KEY_UP, kUpScan},        {KEY_DOWN, kDownScan},      {KEY_LEFT, kLeftScan},
    {KEY_RIGHT, kRightScan},  {KEY_HOME, kHomeScan},      {KEY_END, kEndScan},
    {KEY_PPAGE, kPageUpScan}, {KEY_NPAGE, kPageDownScan}, {KEY_IC, kInsScan},
    {KEY_DC, kDelScan},       {KEY_BTAB, kShiftTabScan},  {KEY_F(11), kF11Scan},
    {KEY_F(12), kF12Scan},
};

}  // namespace

std::string PcKeyFromKeyCode(int key_code, const ExtendedKeyCodes& extended) {
  if (key_code >= KEY_F(1) && key_code <= KEY_F(10)) {
    return ExtendedKey(static_cast<std::uint8_t>(kF1Scan + key_code - KEY_F(1)));
  }
  for (const ScannedKey& key : kScannedKeys) {
    if (key_code == key.key_code) return ExtendedKey(key.scan);
  }
  if (key_code == KEY_BACKSPACE) return CharacterKey(kBackspaceCode);
  if (key_code == KEY_ENTER) return CharacterKey(kEnterCode);
  if (key_code < 0) return {};
  // Numbered when the terminal was opened, so not constants: looked up after the others.
  if (key_code == extended.ctrl_left) return ExtendedKey(kCtrlLeftScan);
  if (key_code == extended.ctrl_right) return ExtendedKey(kCtrlRightScan);
  if (key_code == extended.ctrl_end) return ExtendedKey(kCtrlEndScan);
  if (key_code == extended.ctrl_home) return ExtendedKey(kCtrlHomeScan);
  return {};
}

std::string PcKeyFromCharacter(char32_t character) {
  if (character == 0) return ExtendedKey(kCtrlAtScan);         // Ctrl+@
  if (character == 0x7F) return CharacterKey(kBackspaceCode);  // most terminals send DEL for it
  if (character == '\n') return CharacterKey(kEnterCode);      // some send a newline for Enter
  if (character < 0x20) return std::string(1, char(character));
  if (character < 0x7F) return std::string(1, char(character));
  // The glyphs of codes 0-31 and 127 (such as a pasted "♪", code 13) would act as editing keys:
  // only code page 437's own characters from 128 on come through.
  int code = UnicodeToCp437(character);
  if (code < 128 || code > 255) return {};
  return std::string(1, char(code));
}

std::optional<char32_t> Utf8Decoder::Feed(std::uint8_t byte) {
  if (needed_ > 0) {
    if (byte >= lowest_ && byte <= highest_) {
      partial_ = partial_ << 6 | (byte & 0x3F);
      lowest_ = 0x80;
      highest_ = 0xBF;
      if (--needed_ == 0) return partial_;
      return std::nullopt;
    }
    needed_ = 0;  // the character was cut short; this byte starts afresh
  }
  if (byte < 0x80) return char32_t(byte);
  // The lead byte fixes the length and, for the first continuation byte, the range that keeps
  // out overlong forms, surrogates and values beyond U+10FFFF.
  lowest_ = 0x80;
  highest_ = 0xBF;
  if (byte >= 0xC2 && byte <= 0xDF) {
    needed_ = 1;
    partial_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    needed_ = 2;
    partial_ = byte & 0x0F;
    if (byte == 0xE0) lowest_ = 0xA0;
    if (byte == 0xED) highest_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    needed_ = 3;
    partial_ = byte & 0x07;
    if (byte == 0xF0) lowest_ = 0x90;
    if (byte == 0xF4) highest_ = 0x8F;
  }
  return std::nullopt;
}
