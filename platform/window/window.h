// The window presenter: the console as a 640 x 350 EGA picture in an SDL2 window.
#pragma once

#include <memory>

#include "console/platform.h"
#include "platform/audio/audio.h"

// Whether a graphical display can be reached.
bool GraphicalDisplayAvailable();
// Null when no window can be opened. `column_answers` (may be null) says whether answers are
// typed digit by digit, for the voice.
std::unique_ptr<Platform> OpenSdlWindow(std::unique_ptr<ToneOutput> tones,
                                        bool (*column_answers)() = nullptr);
