// Translating the window's key presses into the PC keys they name.
#include "platform/window/window_keys.h"

#include <SDL_keyboard.h>

#include <optional>

namespace {

struct NamedKey {
  SDL_Keycode key;
  SDL_Keycode keypad;  // the same key on the keypad with Num Lock off (0: none)
  PcKey pc;
};

constexpr NamedKey kNamedKeys[] = {
    {SDLK_RETURN, SDLK_KP_ENTER, PcKey::Enter},
    {SDLK_BACKSPACE, 0, PcKey::Backspace},
    {SDLK_TAB, 0, PcKey::Tab},
    {SDLK_ESCAPE, 0, PcKey::Escape},
    {SDLK_c, 0, PcKey::C},
    {SDLK_PAUSE, 0, PcKey::Pause},
    {SDLK_UP, SDLK_KP_8, PcKey::Up},
    {SDLK_DOWN, SDLK_KP_2, PcKey::Down},
    {SDLK_LEFT, SDLK_KP_4, PcKey::Left},
    {SDLK_RIGHT, SDLK_KP_6, PcKey::Right},
    {SDLK_HOME, SDLK_KP_7, PcKey::Home},
    {SDLK_END, SDLK_KP_1, PcKey::End},
    {SDLK_PAGEUP, SDLK_KP_9, PcKey::PageUp},
    {SDLK_PAGEDOWN, SDLK_KP_3, PcKey::PageDown},
    {SDLK_INSERT, SDLK_KP_0, PcKey::Insert},
    {SDLK_DELETE, SDLK_KP_PERIOD, PcKey::Delete},
};

std::optional<PcKey> Named(SDL_Keycode key, bool num_lock) {
  if (key >= SDLK_F1 && key <= SDLK_F10) {
    return static_cast<PcKey>(static_cast<int>(PcKey::F1) + (key - SDLK_F1));
  }
  for (const NamedKey& named : kNamedKeys) {
    // With Num Lock on, the keypad types digits and a point through text input; its Enter is
    // Enter either way.
    if (key == named.key) return named.pc;
    if (named.keypad != 0 && key == named.keypad && (!num_lock || named.pc == PcKey::Enter)) {
      return named.pc;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string PcKeyText(SDL_Keycode key, std::uint16_t modifiers) {
  const std::optional<PcKey> named = Named(key, modifiers & KMOD_NUM);
  if (!named) return "";
  return PcKeyTextFor(*named, {.ctrl = (modifiers & KMOD_CTRL) != 0,
                               .shift = (modifiers & KMOD_SHIFT) != 0,
                               .alt = (modifiers & KMOD_ALT) != 0});
}

bool IsFullScreenToggle(SDL_Keycode key, std::uint16_t modifiers) {
  return key == SDLK_F11 ||
         ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT));
}
