// The sound toggle: sets SoundSetting from a typed number.
#pragma once

#include "program/next_screen.h"

Screen ShowSoundToggle();
