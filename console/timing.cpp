// PC clock ticks from the platform's monotonic clock, pauses that block in the platform, the
// speaker's tone queue with its blocking rule, and the linear congruential random source.
#include "console/timing.h"

#include <cmath>
#include <cstring>
#include <deque>

#include "console/host.h"

namespace {

__extension__ typedef __int128 Wide;

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
constexpr int kCountedStepNanos = 500'000;  // one empty step of CountedPause

// A tone as the fast timer plays it: periods [start, end) counted from the moment the timer
// started, so the whole run of tones is computed without rounding drift.
struct QueuedTone {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

struct ToneQueue {
  TimePoint anchor{};  // when the fast timer was started
  std::deque<QueuedTone> tones;
};

ToneQueue tone_queue;
std::uint32_t random_state = 0x050000;

TimePoint PeriodTime(std::int64_t period) {
  return tone_queue.anchor + FastTimerPeriods(period);
}

void DropFinishedTones(TimePoint now) {
  while (!tone_queue.tones.empty() && PeriodTime(tone_queue.tones.front().end) <= now) {
    tone_queue.tones.pop_front();
  }
}

// The moment a PlayTone call may go on: while two or more tones wait, or the sounding one has
// two or more periods left, it blocks.
TimePoint ToneBlockedUntil(TimePoint now) {
  DropFinishedTones(now);
  int waiting = 0;
  const QueuedTone* sounding = nullptr;
  TimePoint next_start = kForever;
  for (const QueuedTone& tone : tone_queue.tones) {
    const TimePoint start = PeriodTime(tone.start);
    if (start > now) {
      ++waiting;
      next_start = std::min(next_start, start);
    } else {
      sounding = &tone;
    }
  }
  if (waiting >= 2) return next_start;
  if (sounding != nullptr && now < PeriodTime(sounding->end - 1)) {
    return PeriodTime(sounding->end - 1);
  }
  return now;
}

}  // namespace

TimePoint FastTimerPeriods(std::int64_t n) {
  return TimePoint(
      static_cast<std::int64_t>(Wide(n) * kFastTimerDivisor * kNanosPerSecond / kPitClockHz));
}

std::int64_t TickCount() {
  const std::int64_t ns = CurrentPlatform().Now().count();
  return static_cast<std::int64_t>(Wide(ns) * kPitClockHz / (Wide(kTickDivisor) * kNanosPerSecond));
}

TimePoint TickStart(std::int64_t tick) {
  const Wide scaled = Wide(tick) * kTickDivisor * kNanosPerSecond;
  return TimePoint(static_cast<std::int64_t>((scaled + kPitClockHz - 1) / kPitClockHz));
}

void WaitUntil(TimePoint deadline) {
  while (CurrentPlatform().Now() < deadline) WaitOnPlatform(deadline);
}

void PauseMilliseconds(int delay_ms) {
  WaitUntil(CurrentPlatform().Now() + std::chrono::milliseconds(delay_ms));
}

void PauseTicks(int n) {
  const auto ticks = static_cast<std::uint16_t>(n);
  if (ticks == 0) return;
  WaitUntil(TickStart(TickCount() + ticks));
}

float SecondsSinceMidnight() {
  const WallTime t = CurrentPlatform().LocalTime();
  const long hundredths = ((t.hours * 60L + t.minutes) * 60L + t.seconds) * 100L + t.hundredths;
  return static_cast<float>(hundredths) / 100.0f;
}

void PlayTone(int freq_hz, float length_ticks) {
  if (length_ticks < 0 || length_ticks >= 65536 ||
      (freq_hz != 0 && (freq_hz < 37 || freq_hz > 32767))) {
    FailIllegalCall();
  }
  if (length_ticks == 0) {
    SilenceTones();
    return;
  }
  const double rounded = std::nearbyint(22.0 * length_ticks);  // halves to even
  if (rounded == 0) return;
  const auto periods = static_cast<std::int64_t>(std::min(std::floor(1.5 * rounded), 65535.0));

  Platform& platform = CurrentPlatform();
  // Judged again at the moment the wait ended, as the PC's timer would release it, however late
  // the platform woke.
  for (TimePoint now = platform.Now(), until; (until = ToneBlockedUntil(now)) > now; now = until) {
    WaitUntil(until);
  }

  const TimePoint now = platform.Now();
  DropFinishedTones(now);
  std::int64_t start = 0;
  if (tone_queue.tones.empty()) {
    // The fast timer starts now and takes the tone at its first period.
    tone_queue.anchor = now;
    start = 1;
  } else {
    start = tone_queue.tones.back().end;
  }
  tone_queue.tones.push_back(QueuedTone{start, start + periods});
  platform.QueueTone(freq_hz, static_cast<int>(periods));
}

void SilenceTones() {
  tone_queue.tones.clear();
  CurrentPlatform().Silence();
}

float RandomFraction() {
  random_state =
      static_cast<std::uint32_t>((std::uint64_t(random_state) * 0xFD43FD + 0xC39EC3) & 0xFFFFFF);
  return static_cast<float>(random_state) / 16777216.0f;
}

void SeedRandomFromClock() {
  const double seconds = SecondsSinceMidnight();
  std::uint64_t bits = 0;
  std::memcpy(&bits, &seconds, sizeof bits);
  const auto w2 = static_cast<std::uint32_t>((bits >> 32) & 0xFFFF);
  const auto w3 = static_cast<std::uint32_t>(bits >> 48);
  random_state = (random_state & 0xFF) + 256 * (w2 ^ w3);
}

void CountedPause(long n) {
  if (n <= 0) return;
  WaitUntil(CurrentPlatform().Now() + TimePoint(std::int64_t(n) * kCountedStepNanos));
}

void ResetTiming() {
  tone_queue = ToneQueue{};
  random_state = 0x050000;
}

std::uint32_t RandomState() {
  return random_state;
}
