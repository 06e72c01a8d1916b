// Time on the console: PC clock ticks, pauses, the speaker's tone queue and the random source.
#pragma once

#include <cstdint>

#include "console/platform.h"

inline constexpr double kTicksPerSecond = 1193180.0 / 65536.0;
inline constexpr double kFastTimerHz = 1193180.0 / 2048.0;

// Ticks since the time origin of the platform's monotonic clock.
std::int64_t TickCount();
// The moment the given tick begins.
TimePoint TickStart(std::int64_t tick);

// Blocks in the platform until `deadline`, collecting keys and presenting the screen; ends the
// run when a presenter asks for it.
void WaitUntil(TimePoint deadline);
void PauseMilliseconds(int delay_ms);

void PauseTicks(int n);
float SecondsSinceMidnight();
void PlayTone(int freq_hz, float length_ticks);
float RandomFraction();
void SeedRandomFromClock();
void CountedPause(long n);

// Tone queue and random state back to their start (part of the console's power-on reset).
void ResetTiming();
// Stops the sounding tone and empties the queue.
void SilenceTones();
// Random state, for tests.
std::uint32_t RandomState();
