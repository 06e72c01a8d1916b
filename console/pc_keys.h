// The PC keyboard's key texts for keys named apart from any toolkit: the window and the browser
// each name their keys this way and get the same codes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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
