// The sound toggle: sets SoundSetting from a typed number.
#pragma once

#include "program/step.h"

Step ShowSoundToggle();
