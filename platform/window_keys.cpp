// Translating the window's key presses and text input into PC key texts.
#include "platform/window_keys.h"

#include <SDL_keyboard.h>

#include "console/cp437.h"

namespace {

std::string Extended(int scan_code) {
  return std::string(1, '\0') + char(scan_code);
}

// Keys without a character: the plain scan code, and the one with Ctrl held (0 where Ctrl
// gives nothing different).
struct ExtendedKey {
  SDL_Keycode key;
  SDL_Keycode keypad;  // the same key on the keypad with Num Lock off
  int scan;
  int ctrl_scan;
};

constexpr ExtendedKey kExtendedKeys[] = {
    {SDLK_UP, SDLK_KP_8, 72, 0},       {SDLK_DOWN, SDLK_KP_2, 80, 0},
    {SDLK_LEFT, SDLK_KP_4, 75, 115},   {SDLK_RIGHT, SDLK_KP_6, 77, 116},
    {SDLK_HOME, SDLK_KP_7, 71, 119},   {SDLK_END, SDLK_KP_1, 79, 117},
    {SDLK_PAGEUP, SDLK_KP_9, 73, 132}, {SDLK_PAGEDOWN, SDLK_KP_3, 81, 118},
    {SDLK_INSERT, SDLK_KP_0, 82, 0},   {SDLK_DELETE, SDLK_KP_PERIOD, 83, 0},
};

}  // namespace

std::string PcKeyText(SDL_Keycode key, std::uint16_t modifiers) {
  const bool ctrl = modifiers & KMOD_CTRL;
  const bool shift = modifiers & KMOD_SHIFT;
  const bool alt = modifiers & KMOD_ALT;
  const bool num_lock = modifiers & KMOD_NUM;

  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "\r";
    case SDLK_BACKSPACE:
      return "\b";
    case SDLK_TAB:
      return shift ? Extended(15) : "\t";
    case SDLK_ESCAPE:
      return "\x1b";
    case SDLK_c:
      // Ctrl+C is the break of line input; other Ctrl letters type nothing.
      return ctrl && !alt ? "\x03" : "";
    case SDLK_PAUSE:
      return ctrl ? "\x03" : "";
    default:
      break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F10) {
    const int n = key - SDLK_F1;
    return Extended(alt ? 104 + n : ctrl ? 94 + n : shift ? 84 + n : 59 + n);
  }
  for (const ExtendedKey& extended : kExtendedKeys) {
    // With Num Lock on, the keypad types digits and a point through text input.
    if (key == extended.key || (key == extended.keypad && !num_lock)) {
      return Extended(ctrl && extended.ctrl_scan ? extended.ctrl_scan : extended.scan);
    }
  }
  return "";
}

bool IsFullScreenToggle(SDL_Keycode key, std::uint16_t modifiers) {
  return key == SDLK_F11 ||
         ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT));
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
