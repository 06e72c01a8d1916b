// The quit confirmation and the farewell.
#pragma once

#include "program/next_screen.h"

Screen ShowQuit();
Screen ShowFarewell();
