// Start-up: the display mode from the adapter, the configuration file read, the screen of the
// display mode prepared and the run's starting values given.
#pragma once

#include "program/step.h"

// Runs start-up in its fixed order and returns the first step.
Step StartUp();
