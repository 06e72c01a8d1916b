// The PC speaker as samples: queued square-wave tones, each as long as the fast timer makes it,
// turned into a stream of 16-bit samples. Pure arithmetic, shared by the SDL sound device of the
// terminal and the window, the page (for the timer's frequencies) and the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "console/timing.h"

inline constexpr int kToneSampleRate = 48000;
inline constexpr std::int16_t kToneAmplitude = 4000;

// The frequency the PC's timer actually makes when asked for freq_hz: its divisor is whole.
double PitFrequency(int freq_hz);

class SquareWave {
 public:
  explicit SquareWave(int sample_rate = kToneSampleRate) : sample_rate_(sample_rate) {}

  // Appends a tone after the queued ones; frequency 0 (or anything the timer cannot make) is
  // silence of that length.
  void Queue(int freq_hz, int fast_timer_periods);
  // Drops the sounding tone and the queued ones.
  void Clear();
  // A short tone laid over whatever plays; the queue goes on underneath, so its timing is kept.
  void Overlay(int freq_hz, int fast_timer_periods);

  // The next `count` samples; silence when nothing is queued.
  void Fill(std::int16_t* out, std::size_t count);

  bool Idle() const { return tones_.empty() && overlay_.samples_left == 0; }
  // Samples still to come from the queue (the sounding tone included).
  std::int64_t QueuedSamples() const;
  // Samples a tone of this many periods takes, given the fraction carried from the tones before.
  std::int64_t SamplesFor(int fast_timer_periods);

 private:
  struct Tone {
    std::int64_t divisor = 0;  // 0: silence
    std::int64_t samples_left = 0;
    std::int64_t position = 0;  // samples sounded so far
  };
  std::int16_t Sample(Tone& tone);
  Tone MakeTone(int freq_hz, std::int64_t samples) const;

  int sample_rate_;
  // Fraction of a sample, in 1/kPitClockHz units, not yet given to a tone: carried so that a run
  // of tones neither gains nor loses time.
  std::int64_t carry_ = 0;
  std::deque<Tone> tones_;
  Tone overlay_;
};
