// The window module and its loader: when the module is tried, loading it from beside the program,
// and which presenter the program itself takes when the display or the module is missing.
#include "platform/window/window_loader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(DisplayMayBeThere, OnlyANamedDisplayOrVideoDriverCountsAndEmptyIsUnset) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    bool expected;
  };
  const Case cases[] = {
      {"nothing set", {}, false},
      {"an X display", {{"DISPLAY", ":0"}}, true},
      {"a Wayland display", {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
      {"an SDL video driver", {{"SDL_VIDEODRIVER", "offscreen"}}, true},
      {"all empty", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}}, false},
      {"an empty X display beside a Wayland one",
       {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "w"}},
       true},
      {"only unrelated settings", {{"TERM", "xterm"}, {"PTREVOK_ADAPTER", "ega"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lookup = [&](const char* name) -> const char* {
      auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(DisplayMayBeThere(lookup), c.expected);
  }
}

TEST(WindowModule, BesideThisProgramItLoadsAndOpensAWindow) {
  std::string error;
  const std::optional<WindowModule> module = WindowModule::Load(WindowModulePath(), error);
  ASSERT_TRUE(module) << error;
  // Never a real window on the developer's desktop.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!module->DisplayAvailable()) GTEST_SKIP() << "SDL's offscreen video driver is missing";
  std::unique_ptr<Platform> window = module->Open(nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Adapter().ega_active);
  window->Restore();
}

TEST(WindowModule, AFileThatIsNotTheModuleIsRefusedWithTheReason) {
  struct Case {
    const char* name;
    std::string path;
    std::string error_has;
  };
  const std::string missing =
      fs::temp_directory_path() / "ptrevok-no-such-dir/libptrevok_window.so";
  const Case cases[] = {
      {"no such file", missing, "the window module is missing (looked for " + missing + ")"},
      {"a library without the entries", "libm.so.6", "libm.so.6 is not the window presenter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(WindowModule::Load(c.path, error));
    EXPECT_NE(error.find(c.error_has), std::string::npos) << error;
  }
}

// ---- The program itself, started with exactly the environment a case gives ----

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(20);  // generous for the sanitizer build

std::string ReadFile(const std::string& path) {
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

  // The program alone in the test's directory, without the module beside it.
  std::string LoneProgram() {
    const fs::path copy = directory_ / "ptrevok";
    fs::copy_file(PTREVOK_BINARY, copy);
    fs::permissions(copy, fs::perms::owner_all);
    return copy;
  }

  std::vector<std::string> Environment(std::vector<std::string> settings) {
    settings.push_back("TERM=xterm-256color");
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name))
        settings.push_back(std::string(name) + "=" + value);
    }
    return settings;
  }

  [[noreturn]] void Exec(const std::string& program, const std::vector<std::string>& settings) {
    if (chdir(directory_.c_str()) != 0) _exit(127);
    std::vector<char*> environment;
    for (const std::string& setting : settings)
      environment.push_back(const_cast<char*>(setting.c_str()));
    environment.push_back(nullptr);
    char* arguments[] = {const_cast<char*>(program.c_str()), nullptr};
    execve(program.c_str(), arguments, environment.data());
    _exit(127);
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

  // Without any terminal; its error output comes on fd_.
  void StartWithoutTerminal(const std::string& program, const std::vector<std::string>& settings) {
    const std::vector<std::string> environment = Environment(settings);
    int errors[2];
    ASSERT_EQ(pipe(errors), 0);
    pid_ = fork();
    if (pid_ == 0) {
      const int nothing = open("/dev/null", O_RDWR);
      dup2(nothing, STDIN_FILENO);
      dup2(nothing, STDOUT_FILENO);
      dup2(errors[1], STDERR_FILENO);
      close(errors[0]);
      Exec(program, environment);
    }
    close(errors[1]);
    fd_ = errors[0];
    ASSERT_GT(pid_, 0);
  }

  // The exit status, or -1 when the program did not exit by itself.
  int Finish() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  bool Mapped(const std::string& library) const {
    return ReadFile("/proc/" + std::to_string(pid_) + "/maps").find(library) != std::string::npos;
  }

  TempDir temp_{"loader"};
  fs::path directory_ = temp_.Path();
  pid_t pid_ = -1;
  int fd_ = -1;
};

// The terminal's alternate screen, which the terminal presenter enters as it draws the first
// screen: by then the presenter has been chosen.
bool TerminalScreenStarted(const std::string& output) {
  return output.find("\x1b[?1049h") != std::string::npos;
}

// A terminal run maps no SDL at all: the first screen sounds no tone, and the window module is
// never loaded.
TEST_F(ProgramStart, WithoutAWindowToOpenTheTerminalServesAndNoSdlIsMapped) {
  struct Case {
    const char* name;
    bool lone;  // the program without the module beside it
    std::vector<std::string> settings;
  };
  const Case cases[] = {
      {"no display named", false, {}},
      {"a terminal asked for beside a display", false, {"PTREVOK_ADAPTER=color", "DISPLAY=:0"}},
      {"a display named but the module missing", true, {"DISPLAY=:0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string program = c.lone ? LoneProgram() : std::string(PTREVOK_BINARY);
    StartOnTerminal(program, c.settings);
    std::string output;
    ReadUntil(fd_, output, TerminalScreenStarted);
    ASSERT_TRUE(TerminalScreenStarted(output)) << output;
    EXPECT_FALSE(Mapped("libptrevok_window.so"));
    EXPECT_FALSE(Mapped("libSDL2"));
    kill(pid_, SIGTERM);
    ReadUntil(fd_, output, [](const std::string&) { return false; });  // until the pty closes
    Finish();
    close(fd_);
    fd_ = -1;
    if (c.lone) fs::remove(directory_ / "ptrevok");
  }
}

TEST_F(ProgramStart, AWindowAskedForButImpossibleIsAOneLineError) {
  struct Case {
    const char* name;
    bool lone;
    std::vector<std::string> settings;
    std::string error_starts;
    std::string error_has;
  };
  const Case cases[] = {
      {"no display named",
       false,
       {"PTREVOK_ADAPTER=ega"},
       "ptrevok: PTREVOK_ADAPTER=ega needs a graphical display\n",
       ""},
      // Nothing is loaded when no display is named, so the missing module goes unnoticed.
      {"no display named, no module either",
       true,
       {"PTREVOK_ADAPTER=ega"},
       "ptrevok: PTREVOK_ADAPTER=ega needs a graphical display\n",
       ""},
      {"the module missing",
       true,
       {"PTREVOK_ADAPTER=ega", "SDL_VIDEODRIVER=offscreen"},
       "ptrevok: the window module is missing (looked for ",
       "/libptrevok_window.so)"},
      // Nothing asked for, no terminal: the missing module is the fault worth naming.
      {"a display named, the module missing, no terminal",
       true,
       {"DISPLAY=:0"},
       "ptrevok: the window module is missing (looked for ",
       "/libptrevok_window.so)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string program = c.lone ? LoneProgram() : std::string(PTREVOK_BINARY);
    StartWithoutTerminal(program, c.settings);
    std::string errors;
    ReadUntil(fd_, errors, [](const std::string&) { return false; });  // until it closes
    EXPECT_EQ(Finish(), 1);
    EXPECT_EQ(errors.rfind(c.error_starts, 0), 0u) << errors;
    EXPECT_NE(errors.find(c.error_has), std::string::npos) << errors;
    if (c.lone && !c.error_has.empty()) {
      EXPECT_NE(errors.find(directory_.string()), std::string::npos)
          << "where it looked: " << errors;
    }
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
    close(fd_);
    fd_ = -1;
    if (c.lone) fs::remove(directory_ / "ptrevok");
  }
}

}  // namespace
