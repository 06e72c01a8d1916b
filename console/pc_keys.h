// The PC keyboard: the character and scan codes of its keys, written here once for the console
// and every presenter, and the key texts of keys named apart from any toolkit (the window and the
// browser each name their keys this way and get the same codes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Character codes of keys that have one and a meaning of their own.
inline constexpr char kEnterCode = 13;
inline constexpr char kBackspaceCode = 8;
inline constexpr char kTabCode = 9;
inline constexpr char kEscCode = 27;
inline constexpr char kCtrlCCode = 3;  // also Ctrl+Break: the break of line input
inline constexpr char kCtrlTCode = 20;

// Scan codes of keys without a character code: the second byte of their key text, after a 0.
inline constexpr std::uint8_t kCtrlAtScan = 3;  // Ctrl+@ (Ctrl+2), whose character code is 0
inline constexpr std::uint8_t kShiftTabScan = 15;
inline constexpr std::uint8_t kF1Scan = 59;  // F1-F10 are 59-68
inline constexpr std::uint8_t kHomeScan = 71;
inline constexpr std::uint8_t kUpScan = 72;
inline constexpr std::uint8_t kPageUpScan = 73;
inline constexpr std::uint8_t kLeftScan = 75;
inline constexpr std::uint8_t kRightScan = 77;
inline constexpr std::uint8_t kEndScan = 79;
inline constexpr std::uint8_t kDownScan = 80;
inline constexpr std::uint8_t kPageDownScan = 81;
inline constexpr std::uint8_t kInsScan = 82;
inline constexpr std::uint8_t kDelScan = 83;
inline constexpr std::uint8_t kShiftF1Scan = 84;  // Shift+F1-F10 are 84-93
inline constexpr std::uint8_t kCtrlF1Scan = 94;   // Ctrl+F1-F10 are 94-103
inline constexpr std::uint8_t kAltF1Scan = 104;   // Alt+F1-F10 are 104-113
inline constexpr std::uint8_t kCtrlLeftScan = 115;
inline constexpr std::uint8_t kCtrlRightScan = 116;
inline constexpr std::uint8_t kCtrlEndScan = 117;
inline constexpr std::uint8_t kCtrlPageDownScan = 118;
inline constexpr std::uint8_t kCtrlHomeScan = 119;
inline constexpr std::uint8_t kCtrlPageUpScan = 132;
inline constexpr std::uint8_t kF11Scan = 133;
inline constexpr std::uint8_t kF12Scan = 134;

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
