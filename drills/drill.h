// A drill of the current Operation: count prompt, problem loop with three tries, practice prompt.
#pragma once

#include "program/step.h"

Step RunDrill();
