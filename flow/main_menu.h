// The main menu: the hub that dispatches to the drills, the sound toggle and the way out.
#pragma once

#include "flow/next_screen.h"

Screen ShowMainMenu();
