// The window presenter: the console as a 640 x 350 EGA picture in an SDL2 window.
#pragma once

#include <memory>

#include "console/platform.h"
#include "platform/audio/audio.h"

// Whether a graphical display can be reached.
bool GraphicalDisplayAvailable();
// Null when no window can be opened.
std::unique_ptr<Platform> OpenSdlWindow(std::unique_ptr<ToneOutput> tones);
