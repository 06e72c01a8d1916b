// The signal handlers and the pipe through which they tell the presenter. A handler does no
// more than write a byte, or, when the process must end at once, give back what the presenter
// took and let the signal take its course.
#include "platform/signals/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>

namespace {

constexpr std::array<int, 3> kEndSignals = {SIGINT, SIGTERM, SIGHUP};
constexpr std::array<int, 2> kNoticeSignals = {SIGWINCH, SIGCONT};
constexpr std::array<int, 5> kFaultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// The other signals whose default action ends the process; the real-time ones come on top.
constexpr std::array<int, 13> kOtherEndingSignals = {
    SIGQUIT, SIGTRAP,   SIGSYS,  SIGXCPU, SIGXFSZ,   SIGUSR1, SIGUSR2,
    SIGPIPE, SIGVTALRM, SIGPROF, SIGPOLL, SIGSTKFLT, SIGPWR};
// How long a run asked to end has to end in order. A run held in a write to a terminal nobody
// reads (a stalled connection, a frozen emulator) never gets there: the alarm then ends it at
// once, with the status the request gave.
constexpr unsigned kOrderlyEndSeconds = 1;

struct Taken {
  int signal_number = 0;
  void (*handler)(int) = nullptr;
  int flags = 0;
};

// What the handlers reach. All but the counter is filled in before the first handler is
// installed and only read while any is installed: UninstallSignalHandlers puts every previous
// action back before it closes the pipe.
struct SignalState {
  bool installed = false;
  int pipe_read = -1;
  int pipe_write = -1;
  void (*emergency_restore)() = nullptr;
  std::atomic<int> end_signals{0};
  std::atomic<int> first_end_signal{0};  // what the alarm ends the process with; 0 before
  std::array<Taken, NSIG> taken{};
  int taken_count = 0;
  struct sigaction previous[NSIG] = {};
  bool own_stack = false;  // the alternate stack below is in place, put there by us
};
SignalState signal_state;

// The fault handlers run here, so that a stack overflow still gives the terminal back: on the
// exhausted stack the handler could not start at all. The handler writes a few bytes and calls
// tcsetattr, far below this size, with room for a sanitizer's instrumented frames.
constexpr std::size_t kAlternateStackBytes = 64 * 1024;
alignas(16) char alternate_stack[kAlternateStackBytes];

// Puts the alternate stack in place for the calling thread, unless one is there already (a
// sanitizer's, which serves as well).
void TakeAlternateStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0) return;
  stack_t ours{};
  ours.ss_sp = alternate_stack;
  ours.ss_size = sizeof alternate_stack;
  signal_state.own_stack = sigaltstack(&ours, nullptr) == 0;
}

void GiveBackAlternateStack() {
  if (!signal_state.own_stack) return;
  stack_t none{};
  none.ss_flags = SS_DISABLE;
  sigaltstack(&none, nullptr);
  signal_state.own_stack = false;
}

void Notify(int signal_number) {
  const unsigned char byte = static_cast<unsigned char>(signal_number);
  if (write(signal_state.pipe_write, &byte, 1) < 0) {
    // A full pipe already holds a wake-up.
  }
}

// Gives back what the presenter took and ends the process as the signal does by default.
void EndAtOnce(int signal_number) {
  if (signal_state.emergency_restore != nullptr) signal_state.emergency_restore();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// The first request to stop goes through the pipe, so the run ends in order, and sets the alarm
// in case it cannot; a second one means the program did not get there, so it leaves at once.
void OnEndSignal(int signal_number) {
  const int saved_errno = errno;
  if (signal_state.end_signals.fetch_add(1) >= 1) {
    EndAtOnce(signal_number);
  } else {
    signal_state.first_end_signal = signal_number;
    alarm(kOrderlyEndSeconds);
    Notify(signal_number);
  }
  errno = saved_errno;
}

// The alarm of a run that did not end in order in time; an alarm from anyone else does what it
// would have done without us, the presenter's state given back first where it ends the process.
void OnAlarm(int signal_number) {
  if (const int ending = signal_state.first_end_signal; ending != 0) {
    EndAtOnce(ending);
    return;  // the signal is held until the handler returns
  }
  const struct sigaction& previous = signal_state.previous[signal_number];
  const bool ignored = (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN;
  if (ignored) return;
  if (signal_state.emergency_restore != nullptr) signal_state.emergency_restore();
  sigaction(signal_number, &previous, nullptr);
  raise(signal_number);
}

// A resize, or a continue after a stop from outside: the presenter deals with it.
void OnNoticeSignal(int signal_number) {
  const int saved_errno = errno;
  Notify(signal_number);
  errno = saved_errno;
}

// A crash, or a signal that ends the process without asking: give back what the presenter took,
// then let the signal take its course under the previous action (a sanitizer's report, or the
// default end with that signal's status and core dump).
void OnFaultSignal(int signal_number) {
  signal_state.emergency_restore();
  sigaction(signal_number, &signal_state.previous[signal_number], nullptr);
  raise(signal_number);
}

// Reads the action in force, to be put back later; false when there is no such signal.
bool ReadPrevious(int signal_number) {
  return sigaction(signal_number, nullptr, &signal_state.previous[signal_number]) == 0;
}

bool StartedDefault(int signal_number) {
  const struct sigaction& previous = signal_state.previous[signal_number];
  return (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_DFL;
}

void Take(int signal_number, void (*handler)(int), int flags) {
  signal_state.taken[std::size_t(signal_state.taken_count++)] = {signal_number, handler, flags};
}

}  // namespace

bool InstallSignalHandlers(const SignalOptions& options) {
  if (signal_state.installed) return false;
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  signal_state.pipe_read = fds[0];
  signal_state.pipe_write = fds[1];
  signal_state.emergency_restore = options.emergency_restore;
  signal_state.end_signals = 0;
  signal_state.first_end_signal = 0;
  signal_state.taken_count = 0;

  // Every action is read and every choice made before the first handler goes in.
  for (int signal_number : kEndSignals) {
    if (ReadPrevious(signal_number)) Take(signal_number, OnEndSignal, SA_RESTART);
  }
  // Whatever it was started with: the bound on an orderly end needs it.
  if (ReadPrevious(SIGALRM)) Take(SIGALRM, OnAlarm, SA_RESTART);
  if (options.notices) {
    for (int signal_number : kNoticeSignals) {
      if (ReadPrevious(signal_number)) Take(signal_number, OnNoticeSignal, SA_RESTART);
    }
  }
  if (options.emergency_restore != nullptr) {
    TakeAlternateStack();
    constexpr int kFaultFlags = SA_RESTART | SA_ONSTACK;
    for (int signal_number : kFaultSignals) {
      if (ReadPrevious(signal_number)) Take(signal_number, OnFaultSignal, kFaultFlags);
    }
    // A signal the program was started with ignored (SIGPIPE, say) stays ignored.
    const auto take_if_default = [](int signal_number) {
      if (ReadPrevious(signal_number) && StartedDefault(signal_number)) {
        Take(signal_number, OnFaultSignal, kFaultFlags);
      }
    };
    for (int signal_number : kOtherEndingSignals) take_if_default(signal_number);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
      take_if_default(signal_number);
    }
  }

  signal_state.installed = true;
  for (int i = 0; i < signal_state.taken_count; ++i) {
    const Taken& taken = signal_state.taken[std::size_t(i)];
    struct sigaction action {};
    action.sa_handler = taken.handler;
    sigfillset(&action.sa_mask);
    action.sa_flags = taken.flags;
    sigaction(taken.signal_number, &action, nullptr);
  }
  return true;
}

void UninstallSignalHandlers() {
  if (!signal_state.installed) return;
  alarm(0);  // the run has ended in order
  for (int i = 0; i < signal_state.taken_count; ++i) {
    const int signal_number = signal_state.taken[std::size_t(i)].signal_number;
    sigaction(signal_number, &signal_state.previous[signal_number], nullptr);
  }
  signal_state.installed = false;
  GiveBackAlternateStack();
  close(signal_state.pipe_read);
  close(signal_state.pipe_write);
  signal_state.pipe_read = signal_state.pipe_write = -1;
}

int SignalPipe() {
  return signal_state.pipe_read;
}

std::vector<int> PendingSignals() {
  std::vector<int> signals;
  if (signal_state.pipe_read < 0) return signals;
  unsigned char bytes[64];
  ssize_t count;
  while ((count = read(signal_state.pipe_read, bytes, sizeof bytes)) > 0) {
    signals.insert(signals.end(), bytes, bytes + count);
  }
  return signals;
}

bool IsEndSignal(int signal_number) {
  return signal_number == SIGINT || signal_number == SIGTERM || signal_number == SIGHUP;
}
