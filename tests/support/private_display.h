// A private X server for a test: it listens on an abstract socket only, so it writes no file
// (neither /tmp/.X11-unix nor a lock file), and ends with the object. Xvfb picks a free display
// number itself and names it once it listens; PTREVOK_TEST_DISPLAYS=FIRST-LAST keeps it inside
// that range instead, so that two people's runs on one machine stay apart.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/program_start.h"

inline bool XvfbInstalled() {
  return std::system("command -v Xvfb >/dev/null 2>&1") == 0;
}

// A range of numbers FIRST-LAST from the environment variable `name`; none when it is unset or
// not such a range.
inline std::optional<std::pair<int, int>> TestRange(const char* name) {
  const char* value = std::getenv(name);
  int first = 0, last = 0, end = 0;
  if (value == nullptr || std::sscanf(value, "%d-%d%n", &first, &last, &end) != 2 ||
      value[end] != '\0' || first < 0 || last < first) {
    return std::nullopt;
  }
  return std::pair{first, last};
}

// The display numbers a test may take: PTREVOK_TEST_DISPLAYS's range, or from 700 on.
inline std::pair<int, int> TestDisplays() {
  return TestRange("PTREVOK_TEST_DISPLAYS").value_or(std::pair{700, 1699});
}

class PrivateDisplay {
 public:
  // `screen` is Xvfb's screen 0 (WIDTHxHEIGHTxDEPTH), or empty for Xvfb's own.
  explicit PrivateDisplay(const std::string& screen = {}) {
    const auto range = TestRange("PTREVOK_TEST_DISPLAYS");
    if (!range) {
      Start(screen, {});
      return;
    }
    for (int number = range->first; number <= range->second && name_.empty(); ++number) {
      Start(screen, ":" + std::to_string(number));  // a number taken: the server ends at once
    }
  }
  ~PrivateDisplay() { Stop(); }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // Empty when the server did not start.
  const std::string& Name() const { return name_; }

 private:
  void Start(const std::string& screen, const std::string& number) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      const int nothing = open("/dev/null", O_RDWR);
      dup2(nothing, STDOUT_FILENO);
      dup2(nothing, STDERR_FILENO);
      const std::string fd = std::to_string(ready[1]);
      // -noreset: by default the server resets as its last client leaves, and a program that
      // connects meanwhile finds no display. -nolisten unix: the abstract socket alone.
      std::vector<const char*> args = {"Xvfb"};
      if (!number.empty()) args.push_back(number.c_str());
      args.insert(args.end(),
                  {"-displayfd", fd.c_str(), "-nolisten", "tcp", "-nolisten", "unix", "-noreset"});
      if (!screen.empty()) args.insert(args.end(), {"-screen", "0", screen.c_str()});
      args.push_back(nullptr);
      execvp("Xvfb", const_cast<char* const*>(args.data()));
      _exit(127);
    }
    close(ready[1]);
    std::string answer;
    program_start::ReadUntil(ready[0], answer,
                             [](const std::string& text) { return text.find('\n') != text.npos; });
    close(ready[0]);
    if (!answer.empty() && answer.back() == '\n') {
      name_ = ":" + answer.substr(0, answer.size() - 1);
    } else {
      Stop();
    }
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    program_start::Reap(pid_, status);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  std::string name_;
};
