// Start-up: the display mode, the configuration file, the screen of the display mode, the
// failure report.
#pragma once

#include <string>

#include "console/screen.h"
#include "program/next_screen.h"

inline constexpr const char* kConfigFileName = "PTREVOK.CFG";

Screen StartUp();

enum class ConfigOutcome { Read, Empty };
// Reads EntryStyle from the configuration file in the current directory, creating or replacing
// it with the default where the file is missing or holds no number. A file that cannot be used
// ends the run with a message.
ConfigOutcome ReadConfiguration();

// Writes the failure report at the cursor and ends the run.
[[noreturn]] void FailureReport(const Failure& failure);
