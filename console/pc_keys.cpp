// PC key texts for named keys and typed text.
#include "console/pc_keys.h"

#include "console/cp437.h"

namespace {

// Keys without a character: the plain scan code, and the one with Ctrl held (0 where Ctrl
// gives nothing different).
struct NamedExtendedKey {
  PcKey key;
  std::uint8_t scan;
  std::uint8_t ctrl_scan;
};

constexpr NamedExtendedKey kExtendedKeys[] = {
    {PcKey::Up, kUpScan, 0},
    {PcKey::Down, kDownScan, 0},
    {PcKey::Left, kLeftScan, kCtrlLeftScan},
    {PcKey::Right, kRightScan, kCtrlRightScan},
    {PcKey::Home, kHomeScan, kCtrlHomeScan},
    {PcKey::End, kEndScan, kCtrlEndScan},
    {PcKey::PageUp, kPageUpScan, kCtrlPageUpScan},
    {PcKey::PageDown, kPageDownScan, kCtrlPageDownScan},
    {PcKey::Insert, kInsScan, 0},
    {PcKey::Delete, kDelScan, 0},
};

}  // namespace

std::string PcKeyTextFor(PcKey key, PcModifiers modifiers) {
  switch (key) {
    case PcKey::Enter:
      return CharacterKey(kEnterCode);
    case PcKey::Backspace:
      return CharacterKey(kBackspaceCode);
    case PcKey::Tab:
      return modifiers.shift ? ExtendedKey(kShiftTabScan) : CharacterKey(kTabCode);
    case PcKey::Escape:
      return CharacterKey(kEscCode);
    case PcKey::C:
      // Ctrl+C is the break of line input; other Ctrl letters type nothing.
      return modifiers.ctrl && !modifiers.alt ? CharacterKey(kCtrlCCode) : "";
    case PcKey::Pause:
      return modifiers.ctrl ? CharacterKey(kCtrlCCode) : "";
    default:
      break;
  }
  if (key >= PcKey::F1 && key <= PcKey::F10) {
    const int n = static_cast<int>(key) - static_cast<int>(PcKey::F1);
    const std::uint8_t first = modifiers.alt     ? kAltF1Scan
                               : modifiers.ctrl  ? kCtrlF1Scan
                               : modifiers.shift ? kShiftF1Scan
                                                 : kF1Scan;
    return ExtendedKey(static_cast<std::uint8_t>(first + n));
  }
  for (const NamedExtendedKey& extended : kExtendedKeys) {
    if (key == extended.key) {
      return ExtendedKey(modifiers.ctrl && extended.ctrl_scan ? extended.ctrl_scan : extended.scan);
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
