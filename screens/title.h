// The title screen, shown once after start-up.
#pragma once

#include "program/step.h"

Step ShowTitle();
