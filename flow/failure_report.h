// The failure report: what a failure the program does not handle itself leaves on the screen and
// on standard error as the run ends.
#pragma once

#include "console/host.h"

// Writes the failure report at the cursor and ends the run (EndRun). The run hands it every
// failure (SetFailureReport).
[[noreturn]] void FailureReport(const Failure& failure);
