// Square waves of the PC timer's frequencies, with tone lengths counted in whole samples.
#include "platform/audio/audio_wave.h"

#include <algorithm>

namespace {

// The PC timer's divisor for a frequency; 0 when the timer cannot make it (silence).
std::int64_t Divisor(int freq_hz) {
  if (freq_hz <= 0) return 0;
  std::int64_t divisor = kPitClockHz / freq_hz;
  return divisor < 1 ? 0 : divisor;
}

}  // namespace

double PitFrequency(int freq_hz) {
  std::int64_t divisor = Divisor(freq_hz);
  return divisor == 0 ? 0.0 : double(kPitClockHz) / double(divisor);
}

std::int64_t SquareWave::SamplesFor(int fast_timer_periods) {
  std::int64_t units =
      std::int64_t(std::max(fast_timer_periods, 0)) * kFastTimerDivisor * sample_rate_ + carry_;
  carry_ = units % kPitClockHz;
  return units / kPitClockHz;
}

SquareWave::Tone SquareWave::MakeTone(int freq_hz, std::int64_t samples) const {
  Tone tone;
  tone.divisor = Divisor(freq_hz);
  tone.samples_left = samples;
  return tone;
}

void SquareWave::Queue(int freq_hz, int fast_timer_periods) {
  std::int64_t samples = SamplesFor(fast_timer_periods);
  if (samples > 0) tones_.push_back(MakeTone(freq_hz, samples));
}

void SquareWave::Clear() {
  tones_.clear();
  overlay_ = Tone{};
  carry_ = 0;
}

void SquareWave::Overlay(int freq_hz, int fast_timer_periods) {
  std::int64_t units =
      std::int64_t(std::max(fast_timer_periods, 0)) * kFastTimerDivisor * sample_rate_;
  overlay_ = MakeTone(freq_hz, units / kPitClockHz);
}

std::int64_t SquareWave::QueuedSamples() const {
  std::int64_t total = 0;
  for (const Tone& tone : tones_) total += tone.samples_left;
  return total;
}

// High for the first half of each timer period, low for the second: the half period is
// divisor / 2 PIT clocks, so sample n is in half period floor(n * 2 * clock / (rate * divisor)).
std::int16_t SquareWave::Sample(Tone& tone) {
  std::int16_t value = 0;
  if (tone.divisor != 0) {
    std::int64_t half =
        tone.position * 2 * kPitClockHz / (std::int64_t(sample_rate_) * tone.divisor);
    value = (half % 2 == 0) ? kToneAmplitude : std::int16_t(-kToneAmplitude);
  }
  ++tone.position;
  --tone.samples_left;
  return value;
}

void SquareWave::Fill(std::int16_t* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    std::int16_t value = 0;
    if (!tones_.empty()) {
      value = Sample(tones_.front());
      if (tones_.front().samples_left == 0) tones_.pop_front();
    }
    if (overlay_.samples_left > 0) value = Sample(overlay_);
    out[i] = value;
  }
}
