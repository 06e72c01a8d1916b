// What the Linux virtual console can show: its font holds a few hundred characters, and the kernel
// draws every other one as the font's replacement glyph.
#pragma once

#include <optional>
#include <unordered_set>

// The characters the font of the console on `fd` has; nothing when `fd` is not a Linux console.
std::optional<std::unordered_set<char32_t>> LinuxConsoleCharacters(int fd);
