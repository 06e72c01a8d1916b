// The window's voice for a pupil who cannot see it: while the desktop's screen reader is on, each
// screen the program settles on is said through speech-dispatcher, in the words the page's live
// region uses. The terminal has a screen reader of its own; a window has none that reads it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "console/platform.h"
#include "platform/screen_text/screen_text.h"

// A wait this long or longer shows a screen the pupil is meant to read, as on the page; shorter
// waits are a burst of drawing (a tune, a screen filling) whose screens are not said.
inline constexpr std::chrono::milliseconds kSpeechSettledWait{500};

class WindowSpeech {
 public:
  // Speaks only when a screen reader runs and speech-dispatcher's library (libspeechd2) can be
  // loaded; null otherwise, and the window stays silent.
  // `column_answers` (may be null) says whether answers are typed digit by digit.
  static std::unique_ptr<WindowSpeech> Open(bool (*column_answers)());
  ~WindowSpeech();
  WindowSpeech(const WindowSpeech&) = delete;
  WindowSpeech& operator=(const WindowSpeech&) = delete;

  // A key the program was given (a PC key text).
  void Typed(std::string_view key) { follower_.Typed(key); }
  // The screen the window shows; `settled` when the program waits on it long enough to read.
  // What is new on a settled screen is said, and what was still being said is cut off.
  void Show(const ScreenState& screen, bool settled);

 private:
  struct Library;
  WindowSpeech(const Library& library, void* connection, bool (*column_answers)());

  const Library& library_;
  void* connection_;
  bool (*column_answers_)();
  ScreenSpeech follower_;
  std::optional<std::uint64_t> said_generation_;
};
