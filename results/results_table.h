// The results table of AnswerTally.
#pragma once

#include "flow/next_screen.h"

Screen ShowResults();
