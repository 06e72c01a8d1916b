// The main menu: the hub that dispatches to the drills, the sound toggle and the way out.
#pragma once

#include "program/step.h"

Step ShowMainMenu();
