// Time on the console: PC clock ticks, pauses, the speaker's tone queue and the random source.
#pragma once

#include <cstdint>

#include "console/platform.h"

// The PC's timer chip: the rate it counts at, the counts of one clock tick, and the counts of one
// period of the fast timer that lengthens tones (32 periods a tick). A tone it sounds is
// kPitClockHz / a whole divisor Hz.
inline constexpr std::int64_t kPitClockHz = 1193180;
inline constexpr std::int64_t kTickDivisor = 65536;
inline constexpr std::int64_t kFastTimerDivisor = 2048;
inline constexpr double kTicksPerSecond = double(kPitClockHz) / kTickDivisor;
inline constexpr double kFastTimerHz = double(kPitClockHz) / kFastTimerDivisor;

// The PC's beep (BASIC's BEEP, a Ctrl+G written to the screen): 800 Hz for a quarter of a second,
// as near as whole fast-timer periods come. Every presenter sounds a refused key with it.
inline constexpr int kBeepHz = 800;
inline constexpr int kBeepFastTimerPeriods = int(kFastTimerHz / 4 + 0.5);

// The time from the fast timer's start to the start of period n, rounded down to the nanosecond.
TimePoint FastTimerPeriods(std::int64_t n);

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
