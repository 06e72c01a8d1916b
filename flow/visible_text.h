// Text from outside (an environment value, a path) made safe to write to a terminal: what could
// act on the terminal instead of being shown is written as a visible escape.
#pragma once

#include <string>
#include <string_view>

// Control bytes (C0, DEL, and C1 in UTF-8) and bytes that are not UTF-8 as \xNN, a backslash as
// \\; printable UTF-8 as it is.
std::string VisibleText(std::string_view text);

// The run's closing message for standard error: each of its lines (a failure report has two)
// begins with the program's name and shows its control bytes as visible escapes.
std::string StandardErrorLines(std::string_view message);
