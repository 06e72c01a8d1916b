// The title screen, shown once after start-up.
#pragma once

#include "flow/next_screen.h"

Screen ShowTitle();
