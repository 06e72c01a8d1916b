// The sound toggle: sets SoundSetting from a typed number.
#pragma once

#include "flow/next_screen.h"

Screen ShowSoundToggle();
