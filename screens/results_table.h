// The results table of AnswerTally.
#pragma once

#include "program/step.h"

Step ShowResults();
