// A whole run: start-up, then each step's screen in turn until the run ends.
#pragma once

#include "console/host.h"
#include "console/platform.h"
#include "program/step.h"

// The run on this platform, from start-up to EndRun, which leaves it as the host arranged
// (SetRunLeaving): it never returns.
[[noreturn]] void RunSteps(Platform& platform);
// The run as a native caller sees it: the end that EndRun throws, with the platform restored.
ProgramEnd RunProgram(Platform& platform);
// Shows the step's screen, with the step's place number for a failure, and returns the next step.
Step Show(Step step);
