// Key names of the page's keyboard events, turned into PC key texts.
#include "platform/browser/browser_keys.h"

#include <optional>

namespace {

struct NamedKey {
  std::string_view name;
  PcKey pc;
};

// Both the standard names and the older ones some browsers still send.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", PcKey::Enter},
    {"Backspace", PcKey::Backspace},
    {"Tab", PcKey::Tab},
    {"Escape", PcKey::Escape},
    {"Esc", PcKey::Escape},
    {"Pause", PcKey::Pause},
    {"Cancel", PcKey::Pause},  // Ctrl+Break
    {"ArrowUp", PcKey::Up},
    {"Up", PcKey::Up},
    {"ArrowDown", PcKey::Down},
    {"Down", PcKey::Down},
    {"ArrowLeft", PcKey::Left},
    {"Left", PcKey::Left},
    {"ArrowRight", PcKey::Right},
    {"Right", PcKey::Right},
    {"Home", PcKey::Home},
    {"End", PcKey::End},
    {"PageUp", PcKey::PageUp},
    {"PageDown", PcKey::PageDown},
    {"Insert", PcKey::Insert},
    {"Delete", PcKey::Delete},
    {"Del", PcKey::Delete},
    {"F1", PcKey::F1},
    {"F2", PcKey::F2},
    {"F3", PcKey::F3},
    {"F4", PcKey::F4},
    {"F5", PcKey::F5},
    {"F6", PcKey::F6},
    {"F7", PcKey::F7},
    {"F8", PcKey::F8},
    {"F9", PcKey::F9},
    {"F10", PcKey::F10},
};

std::optional<PcKey> Named(std::string_view key) {
  for (const NamedKey& named : kNamedKeys) {
    if (key == named.name) return named.pc;
  }
  return std::nullopt;
}

// One character: a single UTF-8 sequence (names like "Shift" or "Dead" are longer words).
bool IsOneCharacter(std::string_view key) {
  if (key.empty()) return false;
  const auto lead = static_cast<unsigned char>(key[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return key.size() == length;
}

}  // namespace

BrowserKeyPress TranslateBrowserKey(std::string_view key, PcModifiers modifiers, bool meta) {
  BrowserKeyPress press;
  if (meta) return press;
  // F5 and Ctrl+F5 stay the browser's reload, so a stuck page can always be started again.
  if (key == "F5") return press;
  if (const std::optional<PcKey> named = Named(key)) {
    std::string text = PcKeyTextFor(*named, modifiers);
    if (!text.empty()) press.keys.push_back(std::move(text));
    press.taken = true;  // Backspace, Tab and the arrows must not navigate or scroll
    return press;
  }
  if (!IsOneCharacter(key)) return press;
  if (modifiers.ctrl && !modifiers.alt) {
    // Ctrl+C is the break; other Ctrl letters stay the browser's (copy, new tab...).
    if (key == "c" || key == "C") {
      press.keys.push_back(PcKeyTextFor(PcKey::C, modifiers));
      press.taken = true;
    }
    return press;
  }
  // Ctrl+Alt together is AltGr on many layouts: its character is typed text.
  press.keys = PcKeysFromText(key);
  press.taken = true;  // the space bar must not scroll
  return press;
}
