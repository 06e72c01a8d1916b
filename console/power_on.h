// The console's power-on reset, above every console module: it puts each of them back to the
// state a freshly started PC shows.
#pragma once

#include "console/platform.h"

// Connects the console to a presenter and puts it in its power-on state: text screen, default
// palette, colours 7 on 0, cursor hidden, empty key buffer, tone queue and window store, random
// state at its start value. Tests call it once per case.
void AttachPlatform(Platform& platform);
