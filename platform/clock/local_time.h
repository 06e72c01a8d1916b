// The wall clock as the PC's clock service gives it, for the presenters that read the host's.
#pragma once

#include <chrono>
#include <ctime>

#include "console/platform.h"

// The host's local time now.
WallTime LocalWallTime();
// A broken-down local time and the time since its second began, as the PC's clock reads them:
// hundredths rounded down, and a leap second (60) read as 59, since the PC's day has no such
// second and SecondsSinceMidnight must stay within the day.
WallTime WallTimeOf(const std::tm& local, std::chrono::nanoseconds since_second);
