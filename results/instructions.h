// The instructions question and the instructions page.
#pragma once

#include "flow/next_screen.h"

Screen ShowInstructions();
