// The console's hold on its host: the attached presenter, the screen memory it shows, the key
// buffer it fills, the one wait that every pause, tone and key read goes through, and the one way
// a run ends.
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

// How a run ended: END, the break of line input, a closed window, a signal, a failure's report.
struct ProgramEnd {
  explicit ProgramEnd(int exit_status = 0, std::string text = {})
      : status(exit_status), message(std::move(text)) {}
  int status;
  std::string message;  // for standard error once the terminal is restored; empty for none
};

// Connects the console to a presenter with empty screen memory and key buffer, no failure report
// and nothing ending. `on_end` puts the console as END leaves it, before any end.
void AttachHost(Platform& platform, void (*on_end)());
bool HostAttached();
Platform& CurrentPlatform();
const ScreenState& CurrentScreen();
ScreenState& ScreenMemory();
KeyBuffer& Keys();

// Ends the run: the console is restored, then the run's code is left for good, as the host
// arranged with SetRunLeaving. Without one (natively) the end is thrown to whoever started the
// run: RunProgram, or a test.
[[noreturn]] void EndRun(ProgramEnd end);
// How the page leaves a run's code, being built without exceptions: `leave` never returns.
void SetRunLeaving(void (*leave)(ProgramEnd end));
// From now on a request to end (a window closed) ends the run as `end` says: the run is already
// ending so, and waits only for the pupil to have seen why.
void EndingWith(ProgramEnd end);

// The place number that a failure reports; the flow sets it as each screen starts.
void SetFailurePlace(int place);
// What a failure does: `report` shows it and ends the run (EndRun). Without one (the console's
// own tests) the failure is thrown to the caller.
void SetFailureReport(void (*report)(const Failure& failure));
// Error 5 at the current place: reported, and the run ends. A failure while the report itself
// is written ends the run at once.
[[noreturn]] void FailIllegalCall();

// One wait in the platform: presents the screen and collects keys until `deadline` or the first
// input, whichever comes first (a deadline already past only collects pending input). Ends the
// run when a presenter asked for that.
void WaitOnPlatform(TimePoint deadline);
