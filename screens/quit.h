// The quit confirmation and the farewell.
#pragma once

#include "program/step.h"

Step ShowQuit();
Step ShowFarewell();
