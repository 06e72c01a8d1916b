// The page's key presses (KeyboardEvent.key and its modifiers) as the PC key texts the window
// gives, and whether the page keeps the key from the browser's own use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/pc_keys.h"

struct BrowserKeyPress {
  std::vector<std::string> keys;  // PC key texts, in order
  bool taken = false;             // the browser's default action is prevented
};

// `meta` is the Windows or Command key: with it held the key is the browser's or the desktop's.
BrowserKeyPress TranslateBrowserKey(std::string_view key, PcModifiers modifiers, bool meta);
