// The signals that end a run: the first asks through the pipe, the second ends the process at once
// after the emergency restore; what was in force before comes back at uninstall, and a signal the
// program was started with ignored is left ignored.
#include "platform/signals/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <vector>

namespace {

void SayRestored() {
  constexpr char kText[] = "restored\n";
  if (write(STDERR_FILENO, kText, sizeof kText - 1) < 0) {
  }
}

void CustomHandler(int) {}

// Says which signals are held while the emergency restore runs: none may come in the middle of
// it and run it again, or end the process with the terminal half given back.
void SayWhatIsHeld() {
  sigset_t held;
  sigemptyset(&held);
  pthread_sigmask(SIG_BLOCK, nullptr, &held);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGSEGV, SIGUSR1, SIGALRM}) {
    if (!sigismember(&held, signal_number) && write(STDERR_FILENO, "open ", 5) < 0) return;
  }
  SayRestored();
}

void (*HandlerOf(int signal_number))(int) {
  struct sigaction action {};
  sigaction(signal_number, nullptr, &action);
  return action.sa_handler;
}

class SignalsTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  void TearDown() override { UninstallSignalHandlers(); }
};

TEST_F(SignalsTest, TheFirstEndSignalAsksAndTheSecondEndsAtOnce) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    EXPECT_EXIT(
        {
          SignalOptions options;
          options.emergency_restore = SayRestored;
          if (!InstallSignalHandlers(options)) _exit(10);
          raise(signal_number);
          if (PendingSignals() != std::vector<int>{signal_number}) _exit(11);
          if (write(STDERR_FILENO, "asked\n", 6) < 0) _exit(12);
          raise(signal_number);
          _exit(13);  // a second request that did not end the process
        },
        testing::KilledBySignal(signal_number), "asked\nrestored\n");
  }
}

TEST_F(SignalsTest, UninstallPutsBackWhatWasInForce) {
  signal(SIGTERM, CustomHandler);
  const auto before_usr1 = HandlerOf(SIGUSR1);
  const auto before_segv = HandlerOf(SIGSEGV);
  SignalOptions options;
  options.notices = true;
  options.emergency_restore = SayRestored;
  ASSERT_TRUE(InstallSignalHandlers(options));
  EXPECT_FALSE(InstallSignalHandlers(options));  // once only
  EXPECT_NE(HandlerOf(SIGTERM), CustomHandler);
  EXPECT_NE(HandlerOf(SIGWINCH), SIG_DFL);
  EXPECT_GE(SignalPipe(), 0);
  UninstallSignalHandlers();
  EXPECT_EQ(HandlerOf(SIGTERM), CustomHandler);
  EXPECT_EQ(HandlerOf(SIGWINCH), SIG_DFL);
  EXPECT_EQ(HandlerOf(SIGUSR1), before_usr1);
  EXPECT_EQ(HandlerOf(SIGSEGV), before_segv);
  EXPECT_EQ(SignalPipe(), -1);
  signal(SIGTERM, SIG_DFL);
}

TEST_F(SignalsTest, NoSignalComesInTheMiddleOfTheEmergencyRestore) {
  for (int signal_number : {SIGTERM, SIGUSR1}) {
    SCOPED_TRACE(strsignal(signal_number));
    EXPECT_EXIT(
        {
          SignalOptions options;
          options.emergency_restore = SayWhatIsHeld;
          if (!InstallSignalHandlers(options)) _exit(10);
          if (signal_number == SIGTERM) raise(signal_number);  // the first only asks
          raise(signal_number);
          _exit(13);
        },
        testing::KilledBySignal(signal_number), "^restored\n$");
  }
}

// The alternate stack for the fault handlers is ours only while the handlers are: after
// uninstall the thread is without one again, as it was before.
TEST_F(SignalsTest, UninstallGivesBackTheAlternateStack) {
  stack_t original{};
  ASSERT_EQ(sigaltstack(nullptr, &original), 0);  // a sanitizer's, say, put back at the end
  stack_t none{};
  none.ss_flags = SS_DISABLE;
  ASSERT_EQ(sigaltstack(&none, nullptr), 0);
  SignalOptions options;
  options.emergency_restore = SayRestored;
  ASSERT_TRUE(InstallSignalHandlers(options));
  stack_t installed{};
  ASSERT_EQ(sigaltstack(nullptr, &installed), 0);
  EXPECT_EQ(installed.ss_flags & SS_DISABLE, 0) << "no alternate stack for the fault handlers";
  UninstallSignalHandlers();
  stack_t after{};
  ASSERT_EQ(sigaltstack(nullptr, &after), 0);
  EXPECT_NE(after.ss_flags & SS_DISABLE, 0) << "the handlers' stack was left in place";
  if ((original.ss_flags & SS_DISABLE) == 0) sigaltstack(&original, nullptr);
}

// A run asked to end that cannot get there (its terminal's write blocked for good) ends by
// itself, with the status of the request, and the presenter's state given back first.
TEST_F(SignalsTest, ARunThatDoesNotEndInOrderEndsByItself) {
  EXPECT_EXIT(
      {
        SignalOptions options;
        options.emergency_restore = SayRestored;
        if (!InstallSignalHandlers(options)) _exit(10);
        raise(SIGHUP);
        // Never taking the request, as a run held in a write; one left there for good is
        // given up on long after the bound of about a second.
        for (int waits = 0; waits < 200; ++waits) poll(nullptr, 0, 100);
        _exit(14);
      },
      testing::KilledBySignal(SIGHUP), "^restored\n$");
}

// The same bound ends in order a run that does get there: no alarm is left behind.
TEST_F(SignalsTest, AnOrderlyEndLeavesNoAlarm) {
  ASSERT_TRUE(InstallSignalHandlers({}));
  raise(SIGTERM);
  EXPECT_EQ(PendingSignals(), std::vector<int>{SIGTERM});
  UninstallSignalHandlers();
  EXPECT_EQ(alarm(0), 0u);
}

// A parent that ignores SIGPIPE (a shell's pipeline, a service) means writes to a closed pipe to
// fail with EPIPE: the program must not turn that into an end.
TEST_F(SignalsTest, ASignalStartedIgnoredStaysIgnored) {
  struct Case {
    int signal_number;
    void (*started)(int);
    bool taken;
  };
  const Case cases[] = {
      {SIGPIPE, SIG_IGN, false},
      {SIGPIPE, SIG_DFL, true},
      {SIGUSR2, SIG_IGN, false},
      {SIGUSR2, SIG_DFL, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "signal " << c.signal_number << " started "
                                    << (c.started == SIG_IGN ? "ignored" : "default"));
    const auto saved = signal(c.signal_number, c.started);
    SignalOptions options;
    options.emergency_restore = SayRestored;
    ASSERT_TRUE(InstallSignalHandlers(options));
    const auto in_force = HandlerOf(c.signal_number);
    EXPECT_EQ(in_force != c.started, c.taken);
    UninstallSignalHandlers();
    EXPECT_EQ(HandlerOf(c.signal_number), c.started);
    signal(c.signal_number, saved);
  }
}

}  // namespace
