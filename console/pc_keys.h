// The PC keyboard: the character and scan codes of its keys, written here once for the console
// and every presenter, and the key texts of keys named apart from any toolkit (the window and the
// browser each name their keys this way and get the same codes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Character codes of keys that have one and a meaning of their own. Ctrl+C (also Ctrl+Break) is
// the break of line input.
inline constexpr char kEnterCode = 13, kBackspaceCode = 8, kTabCode = 9, kEscCode = 27;
inline constexpr char kCtrlCCode = 3, kCtrlTCode = 20;

// Scan codes of keys without a character code: the second byte of their key text, after a 0.
// The cursor and editing keys, alone and with Ctrl held:
inline constexpr std::uint8_t kHomeScan = 71, kUpScan = 72, kPageUpScan = 73, kLeftScan = 75,
                              kRightScan = 77, kEndScan = 79, kDownScan = 80, kPageDownScan = 81,
                              kInsScan = 82, kDelScan = 83;
inline constexpr std::uint8_t kCtrlLeftScan = 115, kCtrlRightScan = 116, kCtrlEndScan = 117,
                              kCtrlPageDownScan = 118, kCtrlHomeScan = 119, kCtrlPageUpScan = 132;
// The function keys: F1-F10 and their Shift, Ctrl and Alt forms run on from each first code.
inline constexpr std::uint8_t kF1Scan = 59, kShiftF1Scan = 84, kCtrlF1Scan = 94, kAltF1Scan = 104,
                              kF11Scan = 133, kF12Scan = 134;
// Shift+Tab, and Ctrl+@ (Ctrl+2), whose character code would be 0.
inline constexpr std::uint8_t kShiftTabScan = 15, kCtrlAtScan = 3;

// The key text of a key with a character code, and of one with only a scan code.
inline std::string CharacterKey(char code) {
  return std::string(1, code);
}
inline std::string ExtendedKey(std::uint8_t scan) {
  return std::string(1, '\0') + char(scan);
}

enum class PcKey {
  Enter,
  Backspace,
  Tab,
  Escape,
  C,
  Pause,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
};

struct PcModifiers {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};

// A character code, or 0 and a scan code; empty where the PC gives nothing (Ctrl with most keys).
std::string PcKeyTextFor(PcKey key, PcModifiers modifiers);

// Typed text (UTF-8) as PC keys, one code page 437 character each; characters outside code page
// 437 and control characters are dropped.
std::vector<std::string> PcKeysFromText(std::string_view utf8);
