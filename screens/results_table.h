// The results table of AnswerTally.
#pragma once

#include "program/next_screen.h"

Screen ShowResults();
