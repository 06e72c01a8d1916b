// Start-up: the display mode, the configuration file, the screen of the display mode, the
// failure report.
#pragma once

#include <string>

#include "console/screen.h"
#include "program/step.h"

inline constexpr const char* kConfigFileName = "PTREVOK.CFG";

Step StartUp();

enum class ConfigOutcome { Read, Empty };
// Reads EntryStyle from the configuration file in the current directory, creating or replacing
// it with the default where the file is missing or holds no number. A file that cannot be used
// ends the run with a message.
ConfigOutcome ReadConfiguration();

// Gives the file `from` the name `to` only where nothing stands under that name, and never
// replaces what appears there meanwhile. 0, or the error (EEXIST when the name is taken).
int PlaceNewFile(const char* from, const char* to);

// Writes the failure report at the cursor and ends the run.
[[noreturn]] void FailureReport(const Failure& failure);
