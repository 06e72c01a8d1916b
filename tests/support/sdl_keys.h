// A key pressed as the desktop would deliver it: an event put in SDL's queue for the window.
#pragma once

#include <SDL.h>

#include <cstdint>

inline void PushKey(SDL_Keycode key, std::uint16_t modifiers = KMOD_NONE) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  SDL_PushEvent(&event);
}
