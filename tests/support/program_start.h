// The program itself as a child process in a directory of its own, started with exactly the
// environment a case gives, on a pseudo-terminal or without any terminal. Waits poll for what
// the program does, with a deadline; nothing sleeps for time to pass.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace program_start {

using Clock = std::chrono::steady_clock;
inline constexpr auto kDeadline = std::chrono::seconds(20);  // generous for the sanitizer build

inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Appends what arrives on `fd` to `text` until `done` says so, the other end closes or the
// deadline passes.
template <typename Done>
void ReadUntil(int fd, std::string& text, Done done) {
  const Clock::time_point deadline = Clock::now() + kDeadline;
  char buffer[4096];
  while (!done(text) && Clock::now() < deadline) {
    pollfd input{fd, POLLIN, 0};
    if (poll(&input, 1, 100) <= 0) continue;
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) return;
    text.append(buffer, std::size_t(count));
  }
}

// Waits for the child `pid` to end, for `limit` at most; one still running then is killed, and
// the wait is false. A test that waits for a child never waits longer than this.
inline bool Reap(pid_t pid, int& status, Clock::duration limit = kDeadline) {
  const Clock::time_point deadline = Clock::now() + limit;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return false;
    }
    poll(nullptr, 0, 10);  // a wait for the child, not a sleep for time to pass
  }
  return true;
}

// The terminal's alternate screen, which the terminal presenter enters as it draws the first
// screen: by then the presenter has been chosen.
inline bool TerminalScreenStarted(const std::string& output) {
  return output.find("\x1b[?1049h") != std::string::npos;
}

}  // namespace program_start

class ProgramStart : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.Made()); }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }

  // A program whose module is not where it looks (PTREVOK_NO_MODULE_DIR), moved by hand into
  // the test's directory.
  std::string LoneProgram() {
    const std::filesystem::path copy = directory_ / "ptrevok";
    std::filesystem::copy_file(PTREVOK_BINARY_WITHOUT_MODULE, copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    return copy;
  }

  std::vector<std::string> Environment(std::vector<std::string> settings) {
    settings.push_back("TERM=xterm-256color");
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name))
        settings.push_back(std::string(name) + "=" + value);
    }
    // What the libraries keep until the process ends (D-Bus, which SDL starts on a real X
    // display; PulseAudio's client) is not the program's leak.
    const char* leak_options = std::getenv("LSAN_OPTIONS");
    settings.push_back(std::string("LSAN_OPTIONS=") + (leak_options ? leak_options : "") +
                       (leak_options ? ":" : "") +
                       "print_suppressions=0:suppressions=" PTREVOK_LEAK_SUPPRESSIONS);
    return settings;
  }

  [[noreturn]] void Exec(const std::string& program, const std::vector<std::string>& settings) {
    if (chdir(directory_.c_str()) != 0) _exit(127);
    if (in_child_) in_child_();
    std::vector<char*> environment;
    for (const std::string& setting : settings)
      environment.push_back(const_cast<char*>(setting.c_str()));
    environment.push_back(nullptr);
    char* arguments[] = {const_cast<char*>(program.c_str()), nullptr};
    execve(program.c_str(), arguments, environment.data());
    _exit(errno == ENOENT ? 127 : 126);  // as a shell says it: not there, or not to be run
  }

  // On a pseudo-terminal of 80 x 25; the program's output comes on fd_.
  void StartOnTerminal(const std::string& program, const std::vector<std::string>& settings) {
    const std::vector<std::string> environment = Environment(settings);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
    if (pid_ == 0) Exec(program, environment);
    ASSERT_GT(pid_, 0);
  }

  // Without any terminal: standard input and output on /dev/null, the error output on fd_. The
  // descriptors in `closed` (of 0, 1 and 2) are closed instead.
  void StartWithoutTerminal(const std::string& program, const std::vector<std::string>& settings,
                            const std::vector<int>& closed = {}) {
    const std::vector<std::string> environment = Environment(settings);
    int errors[2];
    ASSERT_EQ(pipe2(errors, O_CLOEXEC), 0);
    pid_ = fork();
    if (pid_ == 0) {
      const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
      dup2(nothing, STDIN_FILENO);
      dup2(nothing, STDOUT_FILENO);
      dup2(errors[1], STDERR_FILENO);
      for (int fd : closed) close(fd);
      Exec(program, environment);
    }
    close(errors[1]);
    fd_ = errors[0];
    ASSERT_GT(pid_, 0);
  }

  // Polls `done` until it holds or the deadline passes; false when the program ended first.
  bool Until(const std::function<bool()>& done) {
    const auto deadline = program_start::Clock::now() + program_start::kDeadline;
    while (program_start::Clock::now() < deadline) {
      if (done()) return true;
      if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        pid_ = -1;
        return done();
      }
      poll(nullptr, 0, 10);  // a wait for the program, not a sleep for time to pass
    }
    return done();
  }

  // The exit status, or -1 when the program did not exit by itself (a signal ended it). One that
  // has not ended by the deadline is killed, and the case fails.
  int Finish() {
    if (pid_ > 0 && !program_start::Reap(pid_, status_)) {
      ADD_FAILURE()
          << "the program had not ended after "
          << std::chrono::duration_cast<std::chrono::seconds>(program_start::kDeadline).count()
          << " s, and was killed";
    }
    pid_ = -1;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

  // What the program writes on fd_ until it ends, with its exit status as Finish gives it.
  std::string ReadToEnd(int& status) {
    std::string output;
    program_start::ReadUntil(fd_, output, [](const std::string&) { return false; });
    status = Finish();
    close(fd_);
    fd_ = -1;
    return output;
  }

  bool Mapped(const std::string& library) const {
    return program_start::ReadFile("/proc/" + std::to_string(pid_) + "/maps").find(library) !=
           std::string::npos;
  }

  // What the program's descriptor `fd` stands for, as /proc shows it.
  std::string DescriptorTarget(int fd) const {
    std::error_code error;
    return std::filesystem::read_symlink(
               "/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(fd), error)
        .string();
  }

  // Run in the child just before the program starts (a limit to set, a descriptor to change).
  std::function<void()> in_child_;
  TempDir temp_{"program"};
  std::filesystem::path directory_ = temp_.Path();
  pid_t pid_ = -1;
  int fd_ = -1;
  int status_ = 0;
};
