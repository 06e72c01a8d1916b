// The instructions question and the instructions page.
#pragma once

#include "program/step.h"

Step ShowInstructions();
