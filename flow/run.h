// A whole run: start-up, then each screen in turn until the run ends.
#pragma once

#include <string>

#include "console/platform.h"
#include "program/next_screen.h"

struct RunResult {
  int status = 0;
  std::string message;  // what standard error should say once the presenter is restored: lines
};

RunResult RunProgram(Platform& platform);
Screen Show(Screen screen);
