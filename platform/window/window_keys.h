// Keys of the window as the PC keyboard would give them: a character code, or 0 and a scan code.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc_keys.h"

// The PC key text for a key pressed in the window, from its key code and modifier state. Empty
// for keys whose characters arrive as text input and for keys the PC keyboard has no code for.
std::string PcKeyText(SDL_Keycode key, std::uint16_t modifiers);

// Alt+Enter and F11 switch between the window and full screen instead of typing a key.
bool IsFullScreenToggle(SDL_Keycode key, std::uint16_t modifiers);
