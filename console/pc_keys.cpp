// PC key texts for named keys and typed text.
#include "console/pc_keys.h"

#include "console/cp437.h"

namespace {

std::string Extended(int scan_code) {
  return std::string(1, '\0') + char(scan_code);
}

// Keys without a character: the plain scan code, and the one with Ctrl held (0 where Ctrl
// gives nothing different).
struct ExtendedKey {
  PcKey key;
  int scan;
  int ctrl_scan;
};

constexpr ExtendedKey kExtendedKeys[] = {
    {PcKey::Up, 72, 0},       {PcKey::Down, 80, 0},       {PcKey::Left, 75, 115},
    {PcKey::Right, 77, 116},  {PcKey::Home, 71, 119},     {PcKey::End, 79, 117},
    {PcKey::PageUp, 73, 132}, {PcKey::PageDown, 81, 118}, {PcKey::Insert, 82, 0},
    {PcKey::Delete, 83, 0},
};

}  // namespace

std::string PcKeyTextFor(PcKey key, PcModifiers modifiers) {
  switch (key) {
    case PcKey::Enter:
      return "\r";
    case PcKey::Backspace:
      return "\b";
    case PcKey::Tab:
      return modifiers.shift ? Extended(15) : "\t";
    case PcKey::Escape:
      return "\x1b";
    case PcKey::C:
      // Ctrl+C is the break of line input; other Ctrl letters type nothing.
      return modifiers.ctrl && !modifiers.alt ? "\x03" : "";
    case PcKey::Pause:
      return modifiers.ctrl ? "\x03" : "";
    default:
      break;
  }
  if (key >= PcKey::F1 && key <= PcKey::F10) {
    const int n = static_cast<int>(key) - static_cast<int>(PcKey::F1);
    return Extended(modifiers.alt     ? 104 + n
                    : modifiers.ctrl  ? 94 + n
                    : modifiers.shift ? 84 + n
                                      : 59 + n);
  }
  for (const ExtendedKey& extended : kExtendedKeys) {
    if (key == extended.key) {
      return Extended(modifiers.ctrl && extended.ctrl_scan ? extended.ctrl_scan : extended.scan);
    }
  }
  return "";
}

std::vector<std::string> PcKeysFromText(std::string_view utf8) {
  std::vector<std::string> keys;
  for (char code : Utf8ToCp437(utf8)) {
    const auto byte = static_cast<unsigned char>(code);
    // Codes 1-31 and 127 are control codes to the program (a typed ♥ would be Ctrl+C); the
    // keys that give them arrive as key presses instead.
    if (byte < 32 || byte == 127) continue;
    keys.emplace_back(1, code);
  }
  return keys;
}
