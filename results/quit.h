// The quit confirmation and the farewell.
#pragma once

#include "flow/next_screen.h"

Screen ShowQuit();
Screen ShowFarewell();
