// The terminal presenter's key path on a bare pseudo-terminal: bytes written exactly as a terminal
// would send them, in the reads they would come in, and the keys that the presenter makes of them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string SelfPath() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, std::size_t(length)) : "";
}

// A program on the slave side of a new 80 x 25 pseudo-terminal; its screen output is read and
// kept so that it never blocks on a full terminal.
class PtyProgram {
 public:
  // Each setting of `environment` is NAME=VALUE, or NAME alone to unset it; the program starts in
  // `directory` when one is given.
  PtyProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
             const std::string& directory = {}) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    char name[256];
    pid_ = forkpty(&master_, name, nullptr, &size);
    if (pid_ == 0) {
      for (const std::string& setting : environment) {
        std::size_t equals = setting.find('=');
        if (equals == std::string::npos) {
          unsetenv(setting.c_str());
        } else {
          setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
      }
      if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(127);
      std::vector<char*> args;
      for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    if (pid_ > 0) slave_ = open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  }
  ~PtyProgram() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  bool Started() const { return pid_ > 0 && master_ >= 0 && slave_ >= 0; }
  const std::string& Output() const { return output_; }

  // Typed bytes, then waits until the program has read them all, so that the next bytes come in
  // a read of their own.
  bool Type(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) != ssize_t(bytes.size())) return false;
    return Until([&] {
      int pending = 0;
      return ioctl(slave_, FIONREAD, &pending) == 0 && pending == 0;
    });
  }

  void Hangup() {
    close(master_);
    master_ = -1;
  }

  // Reads the screen and checks on the program until `done` holds or a few seconds pass.
  bool Until(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      if (done()) return true;
      Pump(20);
    }
    return done();
  }

  bool UntilExit() {
    return Until([&] { return exited_; });
  }
  // The shell's view of how it ended: the exit status, or 128 and the signal.
  int Status() const {
    return WIFSIGNALED(status_) ? 128 + WTERMSIG(status_) : WEXITSTATUS(status_);
  }
  bool Exited() {
    Pump(0);
    return exited_;
  }
  // Reads what the program wrote and is still unread: all of it, once the program has ended.
  void Drain() {
    char buffer[4096];
    for (pollfd fd{master_, POLLIN, 0}; master_ >= 0 && poll(&fd, 1, 0) > 0;) {
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) break;
      output_.append(buffer, std::size_t(got));
    }
  }

 private:
  void Pump(int timeout_ms) {
    if (master_ >= 0) {
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, timeout_ms) > 0 && (fd.revents & POLLIN) != 0) {
        char buffer[4096];
        ssize_t got = read(master_, buffer, sizeof buffer);
        if (got > 0) output_.append(buffer, std::size_t(got));
      }
    } else {
      poll(nullptr, 0, timeout_ms);  // a wait for the child, not a sleep on a timer to pass
    }
    if (!exited_ && waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  std::string output_;
  bool exited_ = false;
  int status_ = 0;
};

std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class TerminalOnAPty : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(directory_.Made()); }
  std::string KeysFile() const { return directory_.File("keys"); }

  // The tmux suite's driver: a fixed screen that notes every key it is given.
  PtyProgram StartDriver() {
    return PtyProgram({SelfPath(), "--gtest_filter=TerminalDriver.DISABLED_RunsInTmux",
                       "--gtest_also_run_disabled_tests"},
                      {"TERM=xterm-256color", "PTREVOK_TERMINAL_DRIVER=colour",
                       "PTREVOK_DRIVER_KEYS_FILE=" + KeysFile(), "ASAN_OPTIONS=detect_leaks=0"});
  }

  TempDir directory_{"pty"};
};

TEST_F(TerminalOnAPty, BytesThatAreNotUtf8AreDroppedAloneAndTheRunGoesOn) {
  struct Case {
    const char* what;
    std::vector<std::string> reads;  // each one read of its own
    std::vector<std::string> keys;   // what the presenter makes of them
  };
  const Case cases[] = {
      {"Latin-1 letters typed one at a time", {"\xE9", "\xE9", "\xE9", "5"}, {"35"}},
      {"a stray continuation byte and 0xFF", {"\x80", "\xFF", "\xFE", "7"}, {"37"}},
      {"an invalid byte inside one read",
       {"A\xFF"
        "BC",
        "D"},
       {"41", "42", "43", "44"}},
      {"a character cut short by a letter",
       {"\xC3"
        "A"},
       {"41"}},
      {"a character split across reads", {"\xE2\x96", "\x93"}, {"B2"}},
      {"a UTF-8 letter", {"\xC3\xA9"}, {"82"}},
      {"overlong and surrogate forms",
       {"\xC0\xAF\xE0\x80\xAF\xED\xA0\x80"
        "x"},
       {"78"}},
      {"beyond U+10FFFF",
       {"\xF4\x90\x80\x80"
        "y"},
       {"79"}},
      {"a function key after an invalid byte", {"\xFF\033OA"}, {"00 48"}},
      {"a function key between the bytes of a character",
       {"\xC3", "\033OB",
        "\xA9"
        "z"},
       {"00 50", "7A"}},
  };
  PtyProgram driver = StartDriver();
  ASSERT_TRUE(driver.Started());
  ASSERT_TRUE(driver.Until([&] { return driver.Output().find("keys 0") != std::string::npos; }))
      << driver.Output();
  std::size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& bytes : c.reads) ASSERT_TRUE(driver.Type(bytes));
    // A full stop after each case marks where its keys end.
    ASSERT_TRUE(driver.Type("."));
    ASSERT_TRUE(driver.Until([&] {
      std::vector<std::string> lines = FileLines(KeysFile());
      return !lines.empty() && lines.size() > seen && lines.back() == "2E";
    })) << "the run ended or a key was lost";
    std::vector<std::string> lines = FileLines(KeysFile());
    std::vector<std::string> keys(lines.begin() + long(seen), lines.end() - 1);
    EXPECT_EQ(keys, c.keys);
    seen = lines.size();
    EXPECT_FALSE(driver.Exited());
  }
  ASSERT_TRUE(driver.Type("q"));
  ASSERT_TRUE(driver.UntilExit());
  EXPECT_EQ(driver.Status(), 0);
}

// Without a sound device the terminal rings its bell for keys beyond the 15 the buffer holds: once
// for the batch that overflowed, never once per key, and not for a later batch that fits.
TEST_F(TerminalOnAPty, KeysBeyondTheBufferRingTheBellOncePerBatch) {
  PtyProgram driver = StartDriver();
  ASSERT_TRUE(driver.Started());
  ASSERT_TRUE(driver.Until([&] { return driver.Output().find("keys 0") != std::string::npos; }));
  struct Batch {
    std::size_t bytes;
    std::size_t keys_after;  // the driver's count of keys read so far
  };
  // 15 kept of 40 with a bell; 5 that fit; 15 kept of 16 with a bell: two bells in all.
  const Batch batches[] = {{40, 15}, {5, 20}, {16, 35}};
  for (const Batch& batch : batches) {
    SCOPED_TRACE(testing::Message() << batch.bytes << " keys at once");
    ASSERT_TRUE(driver.Type(std::string(batch.bytes, 'a')));
    ASSERT_TRUE(driver.Until([&] { return FileLines(KeysFile()).size() == batch.keys_after; }))
        << FileLines(KeysFile()).size() << " keys read";
  }
  ASSERT_TRUE(driver.Type("q"));
  ASSERT_TRUE(driver.UntilExit());
  EXPECT_EQ(driver.Status(), 0);
  driver.Drain();
  EXPECT_EQ(std::count(driver.Output().begin(), driver.Output().end(), '\a'), 2);
}

TEST_F(TerminalOnAPty, AHangUpEndsTheRunAsSighupWould) {
  PtyProgram driver = StartDriver();
  ASSERT_TRUE(driver.Started());
  ASSERT_TRUE(driver.Until([&] { return driver.Output().find("keys 0") != std::string::npos; }));
  ASSERT_TRUE(driver.Type("\xFF"));
  driver.Hangup();
  ASSERT_TRUE(driver.UntilExit());
  EXPECT_EQ(driver.Status(), 128 + SIGHUP);
}

TEST_F(TerminalOnAPty, TerminalsThatCannotMoveTheCursorAreRefused) {
  struct Case {
    const char* term;  // null: TERM unset
    const char* message;
  };
  const Case cases[] = {
      {"dumb", "ptrevok: cannot use the terminal TERM=\"dumb\": it cannot move its cursor\r\n"},
      {"no-such-terminal",
       "ptrevok: cannot use the terminal TERM=\"no-such-terminal\": no description of it is "
       "installed\r\n"},
      {"", "ptrevok: TERM is not set, so the terminal cannot be used\r\n"},
      {nullptr, "ptrevok: TERM is not set, so the terminal cannot be used\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term != nullptr ? c.term : "(unset)");
    PtyProgram program({PTREVOK_BINARY},
                       {c.term != nullptr ? std::string("TERM=") + c.term : std::string("TERM"),
                        "PTREVOK_ADAPTER=color", "DISPLAY", "WAYLAND_DISPLAY"});
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.UntilExit());
    program.Until([&] { return !program.Output().empty(); });
    EXPECT_EQ(program.Status(), 1);
    EXPECT_EQ(program.Output(), c.message);
  }
}

// NO_COLOR, when set and not empty, gives the plain style on a colour terminal: the program sends
// not one colour, where without it the title comes in colour.
TEST_F(TerminalOnAPty, NoColorGivesThePlainStyle) {
  struct Case {
    const char* setting;
    bool colours;
  };
  const Case cases[] = {{"NO_COLOR", true}, {"NO_COLOR=1", false}, {"NO_COLOR=", true}};
  // A foreground or background colour: 30-38 and 40-48, bright 90-97 and 100-107.
  const std::regex colour("\x1b\\[(?:3|4|9|10)[0-8][;m]");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    PtyProgram program(
        {PTREVOK_BINARY},
        {"TERM=xterm-256color", c.setting, "PTREVOK_ADAPTER", "DISPLAY", "WAYLAND_DISPLAY"},
        directory_.Path());
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.Until([&] { return program.Output().find("v1.0") != std::string::npos; }))
        << program.Output();
    EXPECT_EQ(std::regex_search(program.Output(), colour), c.colours);
  }
}

// The system call a process is blocked in, as /proc shows it: its number, or -1 when running.
long SystemCallOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  std::string first;
  file >> first;
  return first.empty() || first == "running" ? -1 : std::strtol(first.c_str(), nullptr, 10);
}

// The program on a pseudo-terminal that nobody reads: its output piles up unread.
pid_t StartUnread(const std::string& directory, int& master) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(127);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) unsetenv(name);
    setenv("TERM", "xterm-256color", 1);
    setenv("PTREVOK_ADAPTER", "color", 1);
    execl(PTREVOK_BINARY, PTREVOK_BINARY, nullptr);
    _exit(127);
  }
  return pid;
}

// Resizes the terminal (each resize redraws the whole screen) until a write of the program's
// blocks for good: the same write seen twice, a moment apart. False when it never does.
bool FillUntilBlocked(pid_t pid, int master) {
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  winsize size{};
  size.ws_row = 25;
  for (int resize = 0; Clock::now() < deadline; ++resize) {
    size.ws_col = resize % 2 == 0 ? 100 : 80;
    if (ioctl(master, TIOCSWINSZ, &size) != 0) return false;
    poll(nullptr, 0, 5);  // a wait for the program to redraw, not a sleep for time to pass
    if (SystemCallOf(pid) != SYS_write) continue;
    poll(nullptr, 0, 100);
    if (SystemCallOf(pid) == SYS_write) return true;
  }
  return false;
}

// The status of a program that ended within `limit`, as a shell shows it; -1 while it runs on.
int EndedWithin(pid_t pid, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
    if (Clock::now() >= deadline) return -1;
    poll(nullptr, 0, 10);  // a wait for the program, not a sleep for time to pass
  }
}

// A terminal that nobody reads any more (a stalled connection, a frozen emulator): once its
// buffer is full the program sits in a write to it. Every end signal still ends the run, with
// its status, instead of leaving it there until someone reads again.
TEST_F(TerminalOnAPty, EndSignalsEndTheRunOnATerminalNobodyReads) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal_number));
    int master = -1;
    const pid_t pid = StartUnread(directory_.Path(), master);
    ASSERT_GT(pid, 0);
    const bool blocked = FillUntilBlocked(pid, master);
    int status = -1;
    if (blocked) {
      kill(pid, signal_number);
      // One held in the write never ends; one that ends does so within about a second.
      status = EndedWithin(pid, std::chrono::seconds(20));
    }
    if (status == -1) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    close(master);
    ASSERT_TRUE(blocked) << "the program never blocked in a write";
    EXPECT_EQ(status, 128 + signal_number) << "-1: still held in its write";
  }
}

}  // namespace
