// The display probe: whether SDL's video reaches a display that shows a window, asked once and
// within a bounded time, and the video it started kept for the window to take over.
#pragma once

#include <string>

// Empty when a window can open; otherwise why not, naming the display.
const std::string& DisplayRefusal();

// SDL's video for the window: the probe's, when it found the display, else started here.
bool StartVideoForWindow();
