// The program under the limits a hostile machine sets: no thread to be had, no file size, few
// descriptors, a sound device that never opens, a display that never answers, standard output
// that is not a terminal. It goes on without what it cannot have, or says exactly why it cannot.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/private_display.h"
#include "tests/support/program_start.h"

namespace {

using program_start::ReadUntil;
using program_start::TerminalScreenStarted;

const std::vector<std::string> kOffscreenWindow = {"SDL_VIDEODRIVER=offscreen",
                                                   "SDL_AUDIODRIVER=dummy"};
// More keys at once than the key buffer holds: the keys beyond it are dropped with a beep.
const std::string kBurst(30, 'x');

void Limit(int resource, rlim_t value) {
  const rlimit limit{value, value};
  if (setrlimit(resource, &limit) != 0) _exit(126);
}

// The sanitizers' own reports need descriptors (their runtimes read files of /proc): under a
// limit on them they report on themselves, not on the program.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Only the standard three open, whatever the test's own runner left open, and `count` allowed.
void Descriptors(rlim_t count) {
  close_range(3, ~0u, 0);
  Limit(RLIMIT_NOFILE, count);
}

// No thread can be made: a process limit of one, which binds every user but root; as root the
// child first becomes a user of its own with no other process.
void NoThreads() {
  if (geteuid() == 0) {
    const uid_t nobody_else = 3'000'000'000u + uid_t(getpid() % 1'000'000);
    if (setgroups(0, nullptr) != 0 || setgid(nobody_else) != 0 || setuid(nobody_else) != 0) {
      _exit(126);
    }
  }
  Limit(RLIMIT_NPROC, 1);
}

// Whether the user of its own that NoThreads makes can run the program, as the system answers:
// a build in a private directory (a package's), or on a file system that refuses other users
// whatever the mode bits say (FUSE's, as reprotest builds on), cannot be. The exec's own
// failure comes back on a pipe that a successful exec closes.
bool AnotherUserCanRun(const std::string& program) {
  int answer[2];
  if (pipe2(answer, O_CLOEXEC) != 0) return false;
  const pid_t child = fork();
  if (child == 0) {
    const int nothing = open("/dev/null", O_RDWR);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(nothing, fd);
    const uid_t nobody_else = 3'000'000'000u + uid_t(getpid() % 1'000'000);
    if (setgroups(0, nullptr) == 0 && setgid(nobody_else) == 0 && setuid(nobody_else) == 0) {
      char* arguments[] = {const_cast<char*>(program.c_str()), nullptr};
      char* environment[] = {nullptr};
      execve(program.c_str(), arguments, environment);
    }
    const bool told = write(answer[1], "x", 1) == 1;
    _exit(told ? 126 : 127);
  }
  close(answer[1]);
  char refused = 0;
  const bool ran = child > 0 && read(answer[0], &refused, 1) == 0;
  close(answer[0]);
  if (child > 0) {
    kill(child, SIGKILL);
    int status = 0;
    program_start::Reap(child, status);
  }
  return ran;
}

bool HasThreadNamed(pid_t pid, const std::string& name) {
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    std::getline(comm, line);
    if (line == name) return true;
  }
  return false;
}

class ProgramLimits : public ProgramStart {
 protected:
  void SetUp() override {
    ProgramStart::SetUp();
    // Writable by the user of its own that a case may become.
    std::filesystem::permissions(directory_, std::filesystem::perms::all);
  }

  // Reads the terminal until `text` shows; false when it never does.
  bool Shows(std::string& output, const std::string& text) {
    ReadUntil(fd_, output,
              [&](const std::string& got) { return got.find(text) != std::string::npos; });
    return output.find(text) != std::string::npos;
  }

  // Ends the run with SIGTERM and returns its exit status, reading the terminal meanwhile.
  int EndWithSigterm(std::string& output) {
    kill(pid_, SIGTERM);
    ReadUntil(fd_, output, [](const std::string&) { return false; });  // until it closes
    return Finish();
  }

  std::vector<std::string> FilesLeft() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
      const std::string name = entry.path().filename();
      if (name.rfind("PTREVOK", 0) == 0) names.push_back(name);
    }
    return names;
  }
};

// Without a thread the window still ends on a signal, and the terminal's beep is its bell: the
// run is never aborted nor ended by a tone or beep that had no thread to sound it.
TEST_F(ProgramLimits, WithoutThreadsTheRunGoesOnSilently) {
  if (geteuid() == 0 && !AnotherUserCanRun(PTREVOK_BINARY)) {
    GTEST_SKIP() << "root is held to no process limit, and another user cannot run the program "
                    "here (its exec fails with status 126)";
  }
  in_child_ = NoThreads;
  // The sanitizers' leak check needs a thread of its own at the end.
  const std::string no_leak_check = "ASAN_OPTIONS=detect_leaks=0";
  {
    SCOPED_TRACE("terminal");
    StartOnTerminal(PTREVOK_BINARY, {no_leak_check});
    std::string output;
    ASSERT_TRUE(Shows(output, "\x1b[?1049h")) << output;
    ASSERT_EQ(write(fd_, kBurst.data(), kBurst.size()), ssize_t(kBurst.size()));
    std::string after_keys;
    EXPECT_TRUE(Shows(after_keys, "\a")) << "no bell for the dropped keys";
    output += after_keys;
    EXPECT_EQ(EndWithSigterm(output), 143) << output;
    EXPECT_EQ(output.find("stopped"), std::string::npos) << output;
    close(fd_);
    fd_ = -1;
  }
  {
    SCOPED_TRACE("window");
    std::filesystem::remove(directory_ / "PTREVOK.CFG");
    std::vector<std::string> settings = kOffscreenWindow;
    settings.push_back(no_leak_check);
    StartWithoutTerminal(PTREVOK_BINARY, settings);
    ASSERT_TRUE(Until([&] { return std::filesystem::exists(directory_ / "PTREVOK.CFG"); }));
    std::string errors;
    EXPECT_EQ(EndWithSigterm(errors), 143) << "134: aborted for want of a thread";
    EXPECT_EQ(errors, "");
  }
}

// A write over the file-size limit fails as on a full disk: the message, and no file left.
TEST_F(ProgramLimits, AFileSizeLimitOfZeroGetsTheMessageAFullDiskGets) {
  in_child_ = [] { Limit(RLIMIT_FSIZE, 0); };
  StartOnTerminal(PTREVOK_BINARY, {});
  std::string output;
  EXPECT_TRUE(Shows(output, "Cannot write PTREVOK.CFG: File too large")) << output;
  ASSERT_EQ(write(fd_, " ", 1), 1);  // "Hit any key to return to system"
  ReadUntil(fd_, output, [](const std::string&) { return false; });
  EXPECT_EQ(Finish(), 1) << "-1: ended by SIGXFSZ";
  EXPECT_EQ(FilesLeft(), std::vector<std::string>{});
}

// The teacher's file is read in bounded memory whatever its size: a quarter of a gigabyte of 1s
// (one item, a number beyond any) under a limit of 200 MB of address space, where the whole
// item held in memory ran out of it. The file is removed as soon as the program has read it.
TEST_F(ProgramLimits, AFileOfAQuarterGigabyteIsReadUnderAMemoryLimit) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers reserve far more address space than the limit";
  const std::filesystem::path config = directory_ / "PTREVOK.CFG";
  {
    std::ofstream file(config, std::ios::binary);
    const std::string ones(1 << 20, '1');
    for (int megabyte = 0; megabyte < 250; ++megabyte) file.write(ones.data(), ones.size());
    ASSERT_TRUE(file.good()) << "no room for the file";
  }
  in_child_ = [] { Limit(RLIMIT_AS, 200'000'000); };
  StartOnTerminal(PTREVOK_BINARY, {});
  std::string output;
  const bool title = Shows(output, "P I L A  T R E V O K");
  std::filesystem::remove(config);
  EXPECT_TRUE(title) << output;
  EXPECT_EQ(EndWithSigterm(output), 143) << output;
}

// The sound device's open is held (its file is a pipe nobody reads): SIGTERM still ends the run
// at once, the terminal given back and the process gone.
TEST_F(ProgramLimits, ASoundDeviceThatNeverOpensDoesNotHoldTheExit) {
  const std::string fifo = directory_ / "device";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  StartOnTerminal(PTREVOK_BINARY, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + fifo});
  std::string output;
  ASSERT_TRUE(Shows(output, "\x1b[?1049h")) << output;
  ASSERT_EQ(write(fd_, kBurst.data(), kBurst.size()), ssize_t(kBurst.size()));
  // The beep for the dropped keys starts the device's thread, which then waits in the open.
  ASSERT_TRUE(Until([&] { return HasThreadNamed(pid_, "ptrevok-tones"); }));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(EndWithSigterm(output), 143);
  // The exit waits half a second at most; one that waits for the device here waits for ever.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_NE(output.rfind("\x1b[?1049l"), std::string::npos) << "the terminal was not given back";
}

// A display that takes the connection and never answers is given up on; the terminal serves.
TEST_F(ProgramLimits, ADisplayThatNeverAnswersLeavesTheRunToTheTerminal) {
  // An abstract socket, which X's clients try first, in the tests' range of displays: no file
  // is made for it.
  const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(server, 0);
  const auto [first, last] = TestDisplays();
  int number = first;
  for (; number <= last; ++number) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
    name.copy(address.sun_path + 1, sizeof address.sun_path - 2);
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (bind(server, reinterpret_cast<sockaddr*>(&address), length) == 0) break;
  }
  if (number > last) {
    close(server);
    GTEST_SKIP() << "every display of " << first << "-" << last << " is taken";
  }
  ASSERT_EQ(listen(server, 8), 0);  // connections wait in the backlog, never answered

  StartOnTerminal(PTREVOK_BINARY, {"DISPLAY=:" + std::to_string(number)});
  std::string output;
  // The probe gives up after 2 s; without that bound the screen never comes.
  EXPECT_TRUE(Shows(output, "\x1b[?1049h")) << output;
  EXPECT_EQ(EndWithSigterm(output), 143);
  // The window asked for: the same bound, and a line that says so.
  StartWithoutTerminal(PTREVOK_BINARY,
                       {"DISPLAY=:" + std::to_string(number), "PTREVOK_ADAPTER=ega"});
  int status = 0;
  EXPECT_EQ(ReadToEnd(status), "ptrevok: PTREVOK_ADAPTER=ega cannot open a window: the display :" +
                                   std::to_string(number) + " did not answer within 2 s\n");
  EXPECT_EQ(status, 1);
  close(server);
}

struct RefusalCase {
  const char* name;
  std::vector<std::string> settings;
  std::function<void()> in_child;
  std::string message;
  bool limits_descriptors = false;
};

// In the child: standard output a pipe that nobody reads.
void StandardOutputAPipe() {
  int ends[2];
  if (pipe(ends) != 0 || dup2(ends[1], STDOUT_FILENO) < 0) _exit(126);
}

// Each refusal names its real cause.
TEST_F(ProgramLimits, MessagesNameTheRealCause) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  const PrivateDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  const std::string nowhere = UnusedDisplayName();
  const auto stdout_a_pipe = StandardOutputAPipe;
  const RefusalCase cases[] = {
      {"four descriptors",
       {},
       [] { Descriptors(4); },
       "ptrevok: cannot use this terminal: only 4 open files are allowed (ulimit -n), too few "
       "to run\r\n",
       true},
      {"five descriptors",
       {},
       [] { Descriptors(5); },
       "ptrevok: cannot use this terminal: only 5 open files are allowed (ulimit -n), too few "
       "to run\r\n",
       true},
      {"a window asked for on a display that is there, with four descriptors",
       {"PTREVOK_ADAPTER=ega", "DISPLAY=" + display.Name(), "SDL_VIDEODRIVER=x11"},
       [] { Descriptors(4); },
       "ptrevok: cannot open a window: only 4 open files are allowed (ulimit -n), too few to "
       "run\r\n",
       true},
      {"standard output a pipe",
       {},
       stdout_a_pipe,
       "ptrevok: needs a terminal or a graphical display to run: standard output is a pipe, not "
       "a terminal, and no display is named (DISPLAY, WAYLAND_DISPLAY)\r\n"},
      {"standard output a pipe, and a display that is not there",
       {"DISPLAY=" + nowhere, "SDL_VIDEODRIVER=x11"},
       stdout_a_pipe,
       "ptrevok: needs a terminal or a graphical display to run: standard output is a pipe, not "
       "a terminal, and no X server answers on the display " +
           nowhere + "\r\n"},
  };
  for (const RefusalCase& c : cases) {
    if (kSanitized && c.limits_descriptors) continue;
    SCOPED_TRACE(c.name);
    in_child_ = c.in_child;
    StartOnTerminal(PTREVOK_BINARY, c.settings);
    int status = 0;
    EXPECT_EQ(ReadToEnd(status), c.message);
    EXPECT_EQ(status, 1);
  }
}

}  // namespace
