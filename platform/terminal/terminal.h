// The terminal presenter: the console shown in a terminal through ncursesw.
#pragma once

#include <memory>
#include <string>

#include "console/platform.h"
#include "platform/audio/audio.h"

// Why the terminal named by TERM cannot show the screen (no description, or no way to move the
// cursor, as with TERM=dumb): one line naming TERM; empty when it can.
std::string TerminalRefusal();
// Null when standard input and output are not both a terminal, when its mode cannot be read or
// ncurses cannot start on it (TerminalRefusal says why for TERM), or when one is open already.
std::unique_ptr<Platform> OpenTerminal(bool colour, std::unique_ptr<ToneOutput> tones);
// Whether the terminal offers colours (decided before the presenter is opened).
bool TerminalHasColour();
