// The title screen, shown once after start-up.
#pragma once

#include "program/next_screen.h"

Screen ShowTitle();
