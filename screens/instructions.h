// The instructions question and the instructions page.
#pragma once

#include "program/next_screen.h"

Screen ShowInstructions();
