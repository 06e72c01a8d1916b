// A private X server for a test: Xvfb picks a free display number itself and names it once it
// listens; it ends with the object.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/program_start.h"

inline bool XvfbInstalled() {
  return std::system("command -v Xvfb >/dev/null 2>&1") == 0;
}

class PrivateDisplay {
 public:
  // `screen` is Xvfb's screen 0 (WIDTHxHEIGHTxDEPTH), or empty for Xvfb's own.
  explicit PrivateDisplay(const std::string& screen = {}) {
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
      // connects meanwhile finds no display.
      if (screen.empty()) {
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
      } else {
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    close(ready[1]);
    std::string number;
    program_start::ReadUntil(ready[0], number,
                             [](const std::string& text) { return text.find('\n') != text.npos; });
    close(ready[0]);
    if (!number.empty() && number.back() == '\n') name_ = ":" + number.substr(0, number.size() - 1);
  }
  ~PrivateDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // Empty when the server did not start.
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};
