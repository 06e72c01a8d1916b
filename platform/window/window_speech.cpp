// Speech through libspeechd, the library screen readers speak through, opened at run time: a
// desktop without it runs the window as before.
#include "platform/window/window_speech.h"

#include <dlfcn.h>

#include <string>
#include <vector>

#include "platform/shared_library/shared_library.h"
#include "platform/window/window_screen_reader.h"

struct WindowSpeech::Library {
  void* (*open)(const char* client, const char* connection, const char* user, int mode);
  int (*say)(void* connection, int priority, const char* text);
  void (*close)(void* connection);

  // The library's functions, found once; null when it is missing.
  static const Library* Load() {
    static const Library* const loaded = []() -> const Library* {
      static Library library{};
      // Left open for the process: it starts threads of its own (GLib's) that outlive a close.
      void* handle = dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
      if (!handle || !FindFunction(handle, "spd_open", library.open) ||
          !FindFunction(handle, "spd_say", library.say) ||
          !FindFunction(handle, "spd_close", library.close)) {
        return nullptr;
      }
      return &library;
    }();
    return loaded;
  }
};

namespace {

// libspeechd's constants (speechd_types.h, libspeechd.h).
constexpr int kSingleThreadMode = 0;  // SPD_MODE_SINGLE: each call answered before it returns
constexpr int kTextPriority = 3;      // SPD_TEXT: each message cuts off the one before

}  // namespace

std::unique_ptr<WindowSpeech> WindowSpeech::Open(bool (*column_answers)()) {
  if (!ScreenReaderEnabled()) return nullptr;
  const Library* library = Library::Load();
  if (!library) return nullptr;
  // Its address from SPEECHD_ADDRESS or the user's default socket, as the screen reader's.
  void* connection = library->open("ptrevok", "window", nullptr, kSingleThreadMode);
  if (!connection) return nullptr;
  return std::unique_ptr<WindowSpeech>(new WindowSpeech(*library, connection, column_answers));
}

WindowSpeech::WindowSpeech(const Library& library, void* connection, bool (*column_answers)())
    : library_(library), connection_(connection), column_answers_(column_answers) {}

// What was said last is left to finish: the last screen's words outlive the window.
WindowSpeech::~WindowSpeech() {
  library_.close(connection_);
}

void WindowSpeech::Show(const ScreenState& screen, bool settled) {
  if (!settled || said_generation_ == screen.generation) return;
  said_generation_ = screen.generation;
  std::string text;
  follower_.ColumnAnswers(column_answers_ && column_answers_());
  for (const std::string& line : follower_.Follow(screen)) text += line + "\n";
  if (text.empty()) return;
  // A new screen makes the last one's words stale, as the page's live region replaces its own:
  // text priority cuts off the text still being said (a cancel of our own before it only
  // raced speech-dispatcher's output module, which then read its own commands as text).
  library_.say(connection_, kTextPriority, text.c_str());
}
