// The wall clock as the PC's clock service gives it, for the presenters that read the host's.
#pragma once

#include "console/platform.h"

WallTime LocalWallTime();
