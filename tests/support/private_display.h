// A private X server for a test: it listens on an abstract socket only, so it writes no file
// (neither /tmp/.X11-unix nor a lock file), and ends with the object. Xvfb picks a free display
// number itself and names it once it listens; PTREVOK_TEST_DISPLAYS=FIRST-LAST keeps it inside
// that range instead, so that two people's runs on one machine stay apart. A test may kill it
// early, as a crash would.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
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
  // `screen` is Xvfb's screen 0 (WIDTHxHEIGHTxDEPTH), or empty for Xvfb's own; `options` go to
  // Xvfb besides (-auth FILE, say).
  explicit PrivateDisplay(const std::string& screen = {},
                          const std::vector<std::string>& options = {}) {
    const auto range = TestRange("PTREVOK_TEST_DISPLAYS");
    if (!range) {
      Start(screen, {}, options);
      return;
    }
    for (int number = range->first; number <= range->second && name_.empty(); ++number) {
      // A number taken: the server ends at once.
      Start(screen, ":" + std::to_string(number), options);
    }
  }
  ~PrivateDisplay() { Stop(); }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // Empty when the server did not start.
  const std::string& Name() const { return name_; }

  // Ends the server at once, as a crash would: its clients' connections break.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    program_start::Reap(pid_, status);
    pid_ = -1;
  }

 private:
  void Start(const std::string& screen, const std::string& number,
             const std::vector<std::string>& options) {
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
      for (const std::string& option : options) args.push_back(option.c_str());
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

// Whether an X server takes connections as display `number`, on its abstract socket or its file.
inline bool DisplayAnswers(int number) {
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
  for (const bool abstract : {true, false}) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + (abstract ? 1 : 0), path.c_str(), path.size());
    const socklen_t length =
        socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected =
        fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
    if (fd >= 0) close(fd);
    if (connected) return true;
  }
  return false;
}

// A display name that no X server answers to now, above the numbers the tests' servers take.
inline std::string UnusedDisplayName() {
  int number = TestDisplays().second + 1;
  while (DisplayAnswers(number)) ++number;
  return ":" + std::to_string(number);
}

// An authority file of one MIT-MAGIC-COOKIE-1 entry, for any display: a server started with
// -auth FILE lets in only clients that bring it.
inline void WriteAuthority(const std::string& path, const std::string& cookie) {
  std::ofstream file(path, std::ios::binary);
  const auto field = [&](const std::string& bytes) {
    file.put(char(bytes.size() >> 8)).put(char(bytes.size() & 0xFF)) << bytes;
  };
  file.put(char(0xFF)).put(char(0xFF));  // any address (FamilyWild)
  field("");                             // the address
  field("");                             // any display number
  field("MIT-MAGIC-COOKIE-1");
  field(cookie);
}
