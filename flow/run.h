// A whole run: start-up, then each step's screen in turn until the run ends.
#pragma once

#include <string>

#include "console/platform.h"
#include "program/step.h"

struct RunResult {
  int status = 0;
  std::string message;  // what standard error should say once the presenter is restored: lines
};

RunResult RunProgram(Platform& platform);
// Shows the step's screen, with the step's place number for a failure, and returns the next step.
Step Show(Step step);
