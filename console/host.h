// The console's hold on its host: the attached presenter, the screen memory it shows, the key
// buffer it fills, and the one wait that every pause, tone and key read goes through.
#pragma once

#include <string>
#include <utility>

#include "console/platform.h"

// A console operation that cannot be carried out; the program's failure report shows it.
struct Failure {
  int code = 0;   // 5: "Illegal function call"
  int place = 0;  // which part of the program was running
};
inline constexpr int kIllegalFunctionCall = 5;

// Thrown to end the run (EndProgram, the break of line input, a closed window, a signal).
struct ProgramEnd {
  explicit ProgramEnd(int exit_status = 0, std::string text = {})
      : status(exit_status), message(std::move(text)) {}
  int status;
  std::string message;  // for standard error once the terminal is restored; empty for none
};

// Connects the console to a presenter with empty screen memory and key buffer. `on_end` runs
// before a wait ends the run at a presenter's request, so the console is left as END leaves it.
void AttachHost(Platform& platform, void (*on_end)());
bool HostAttached();
Platform& CurrentPlatform();
const ScreenState& CurrentScreen();
ScreenState& ScreenMemory();
KeyBuffer& Keys();

// The place number that a failure reports; the flow sets it as each screen starts.
void SetFailurePlace(int place);
[[noreturn]] void FailIllegalCall();

// One wait in the platform: presents the screen and collects keys until `deadline` or the first
// input, whichever comes first (a deadline already past only collects pending input). Ends the
// run (console restored, ProgramEnd thrown) when a presenter asked for that.
void WaitOnPlatform(TimePoint deadline);
