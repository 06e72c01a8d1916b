// The terminal presenter: the console shown in a terminal through ncursesw.
#pragma once

#include <memory>

#include "console/platform.h"
#include "platform/audio.h"

// Null when standard input and output are not a terminal.
std::unique_ptr<Platform> OpenTerminal(bool colour, std::unique_ptr<ToneOutput> tones);
// Whether the terminal offers colours (decided before the presenter is opened).
bool TerminalHasColour();
