// The program as a process: the standard descriptors it is started without, how the window ends
// on the signals that end a run, its refusal of a setting it does not know.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_start.h"

namespace {

using program_start::ReadUntil;

// SDL's offscreen video and dummy sound: a real window run with nothing shown or heard.
const std::vector<std::string> kOffscreenWindow = {"SDL_VIDEODRIVER=offscreen",
                                                   "SDL_AUDIODRIVER=dummy"};

// A closed standard descriptor is opened on /dev/null before anything else, so no connection or
// file takes its place and nothing a library writes to standard error goes into one.
TEST_F(ProgramStart, ClosedStandardDescriptorsAreOpenedOnDevNull) {
  const std::vector<std::vector<int>> cases = {{0}, {1}, {2}, {0, 1, 2}};
  for (const std::vector<int>& closed : cases) {
    SCOPED_TRACE(::testing::PrintToString(closed));
    std::filesystem::remove(directory_ / "PTREVOK.CFG");
    StartWithoutTerminal(PTREVOK_BINARY, kOffscreenWindow, closed);
    // The configuration file is written once the window is open and start-up runs.
    ASSERT_TRUE(Until([&] { return std::filesystem::exists(directory_ / "PTREVOK.CFG"); }));
    for (int fd : closed) EXPECT_EQ(DescriptorTarget(fd), "/dev/null") << "descriptor " << fd;
    if (closed.size() == 1 && closed[0] != 2) {
      EXPECT_EQ(DescriptorTarget(2).rfind("pipe:", 0), 0u) << "an open one is left as it was";
    }
    kill(pid_, SIGKILL);
    Finish();
    close(fd_);
    fd_ = -1;
  }
}

// As in the terminal: the window closed, the run ends with 128 + the signal's number, the status
// the shell shows for a program the signal ended.
TEST_F(ProgramStart, TheWindowEndsOnSignalsWithTheirStatus) {
  struct Case {
    int signal_number;
    int status;
  };
  const Case cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal_number));
    std::filesystem::remove(directory_ / "PTREVOK.CFG");
    StartWithoutTerminal(PTREVOK_BINARY, kOffscreenWindow);
    ASSERT_TRUE(Until([&] { return std::filesystem::exists(directory_ / "PTREVOK.CFG"); }));
    kill(pid_, c.signal_number);
    std::string errors;
    ReadUntil(fd_, errors, [](const std::string&) { return false; });  // until it closes
    EXPECT_EQ(Finish(), c.status) << "-1: ended by the signal, not by the program";
    EXPECT_EQ(errors, "");
    close(fd_);
    fd_ = -1;
  }
}

TEST_F(ProgramStart, AnUnknownAdapterIsRefusedWithItsControlBytesVisible) {
  StartWithoutTerminal(PTREVOK_BINARY, {"PTREVOK_ADAPTER=\x1b[2J\a\ncga"});
  std::string errors;
  ReadUntil(fd_, errors, [](const std::string&) { return false; });  // until it closes
  EXPECT_EQ(Finish(), 1);
  EXPECT_EQ(errors,
            "ptrevok: PTREVOK_ADAPTER must be ega, color or mono, not \"\\x1b[2J\\x07\\x0acga\"\n");
}

}  // namespace
