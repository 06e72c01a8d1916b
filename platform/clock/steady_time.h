// The host's monotonic clock, which the native presenters' Now() reads.
#pragma once

#include "console/platform.h"

// Time since an arbitrary fixed origin (the machine's start); never goes back.
TimePoint SteadyNow();
