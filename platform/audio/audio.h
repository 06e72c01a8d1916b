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
  // Ends the output at once: what is queued is dropped, and the device is waited for no more than
  // a moment. False when it is still busy (a sound server that does not answer, or one that has
  // not played what it was given): its thread is left to end by itself, and may still be inside
  // SDL's sound calls. Tones and beeps after it are refused.
  virtual bool Close() { return true; }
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
  // Ends the sound output. True when nothing of it touches SDL afterwards; false when its thread
  // is still held inside SDL's sound calls.
  bool Close() {
    const bool closed = !output_ || output_->Close();
    output_.reset();
    return closed;
  }

 private:
  std::unique_ptr<ToneOutput> output_;
};

// How long the queue stays dry before the device is closed, so that silence costs no wake-ups.
// Far longer than any pause inside a tune, so a tune always plays without a gap.
inline constexpr std::chrono::milliseconds kToneDeviceRest{1000};

// The name of the thread that opens and closes the device (SDL's own is "SDLAudioP" and a
// number); both end while the device rests.
inline constexpr const char* kToneThreadName = "ptrevok-tones";

// The longest the end of a run waits for the sound device to let go. A device that takes its sound
// as it comes closes in a few hundredths (SDL plays out two buffers); one that holds sound it has
// not played (a sound server behind, a device that stalls) or never answers is not waited for:
// the end of a run is immediate, and the process's end closes the rest.
inline constexpr std::chrono::milliseconds kToneCloseWait{100};

// The longest the first beep of a run waits for the device's first try (a device that fails
// fails in a few milliseconds; one that opens takes tens), so that with no device it is a bell.
inline constexpr std::chrono::milliseconds kFirstBeepWait{300};

struct ToneDeviceOptions {
  std::chrono::milliseconds rest_after = kToneDeviceRest;
  std::chrono::milliseconds close_wait = kToneCloseWait;
  std::chrono::milliseconds first_beep_wait = kFirstBeepWait;
  // For measurements: each buffer of samples as it is handed to the device, on SDL's thread.
  std::function<void(const std::int16_t* samples, std::size_t count)> on_samples;
  // For measurements: each try to open the device as it begins, and as it ends with whether it
  // opened, on the device's thread.
  std::function<void()> on_opening;
  std::function<void(bool opened)> on_open;
  // For measurements: the device is about to close for a rest, on the device's thread.
  std::function<void()> on_rest;
};

// Never fails: without an audio device, or without a thread to open one, the tones are silence
// of the same length. Opening the device must not delay the caller; a device that failed to open
// is tried again at the next tone.
std::unique_ptr<ToneOutput> OpenToneOutput(ToneDeviceOptions options = {});
