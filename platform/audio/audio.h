// Tones on the sound system, for the terminal and the window: square waves queued back to back.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "console/timing.h"

class ToneOutput {
 public:
  virtual ~ToneOutput() = default;
  // Back to back after the tones already queued; a length in fast-timer periods (console/timing.h).
  virtual void QueueTone(int freq_hz, int fast_timer_periods) = 0;
  virtual void Silence() = 0;
  // A short tone over whatever sounds, leaving the queue's timing alone: a beep that comes while
  // another still sounds takes its place, never waits behind it. False when no sound device can
  // play it, so the caller can ring a bell instead.
  virtual bool Beep(int /*freq_hz*/, int /*fast_timer_periods*/) { return false; }
};

// The terminal's and the window's side of the tones: a sound output that may be missing, and
// the PC's beep.
class PresenterTones {
 public:
  explicit PresenterTones(std::unique_ptr<ToneOutput> output) : output_(std::move(output)) {}
  void Queue(int freq_hz, int fast_timer_periods) {
    if (output_) output_->QueueTone(freq_hz, fast_timer_periods);
  }
  void Silence() {
    if (output_) output_->Silence();
  }
  // False where nothing can sound it.
  bool Beep() { return output_ && output_->Beep(kBeepHz, kBeepFastTimerPeriods); }
  // Ends the sound output and its thread: nothing of it touches SDL afterwards.
  void Close() { output_.reset(); }

 private:
  std::unique_ptr<ToneOutput> output_;
};

// How long the queue stays dry before the device is closed, so that silence costs no wake-ups.
// Far longer than any pause inside a tune, so a tune always plays without a gap.
inline constexpr std::chrono::milliseconds kToneDeviceRest{1000};

// The name of the thread that opens and closes the device (SDL's own is "SDLAudioP" and a
// number); both end while the device rests.
inline constexpr const char* kToneThreadName = "ptrevok-tones";

struct ToneDeviceOptions {
  std::chrono::milliseconds rest_after = kToneDeviceRest;
  // For measurements: each buffer of samples as it is handed to the device, on SDL's thread.
  std::function<void(const std::int16_t* samples, std::size_t count)> on_samples;
};

// Never fails: without an audio device the tones are silence of the same length. Opening the
// device must not delay the caller.
std::unique_ptr<ToneOutput> OpenToneOutput(ToneDeviceOptions options = {});
