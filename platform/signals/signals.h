// The signals a presenter takes, shared by the terminal and the window: SIGINT, SIGTERM and
// SIGHUP ask the run to end in order, with the status EndStatus gives; a second one
// ends the process at once. The presenter learns of them through a pipe it waits on.
#pragma once

#include <vector>

struct SignalOptions {
  // SIGWINCH and SIGCONT come through the pipe too, for a presenter that redraws after a resize
  // or after a stop from outside.
  bool notices = false;
  // Gives back what the presenter took (a terminal's mode) when the process ends without the
  // presenter's say: at a second request to end, a crash, or a signal that ends a process
  // without asking, each of which then takes its course. It runs inside a signal handler, so it
  // may make async-signal-safe calls only.
  void (*emergency_restore)() = nullptr;
};

// Installs the handlers; with an emergency restore, also an alternate stack for the calling
// thread (where none is), on which the fault handlers run. False, with nothing installed, when the
// pipe cannot be made or the handlers are installed already.
bool InstallSignalHandlers(const SignalOptions& options);
// Puts back the actions in force before, then closes the pipe.
void UninstallSignalHandlers();

// Readable when a signal has come; -1 while no handlers are installed.
int SignalPipe();
// The signals that came since the last call, oldest first.
std::vector<int> PendingSignals();
// Whether a signal asks the run to end: SIGINT, SIGTERM or SIGHUP.
bool IsEndSignal(int signal_number);
// The exit status of a run that a signal ended, as a shell reports it: 128 + its number.
constexpr int EndStatus(int signal_number) {
  return 128 + signal_number;
}
