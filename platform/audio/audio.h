// Tones on the sound system, for the terminal and the window: square waves queued back to back.
#pragma once

#include <memory>

class ToneOutput {
 public:
  virtual ~ToneOutput() = default;
  // Back to back after the tones already queued; a length in fast-timer periods (console/timing.h).
  virtual void QueueTone(int freq_hz, int fast_timer_periods) = 0;
  virtual void Silence() = 0;
  // A short beep over whatever sounds, leaving the queue's timing alone. False when no sound
  // device is ready to play it, so the caller can ring a bell instead.
  virtual bool Beep() { return false; }
};

// Never fails: without an audio device the tones are silence of the same length. Opening the
// device must not delay the caller.
std::unique_ptr<ToneOutput> OpenToneOutput();
