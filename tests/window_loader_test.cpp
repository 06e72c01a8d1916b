// The window module and its loader: when the module is tried, loading it from where the program
// was built to look, and which presenter the program itself takes when the display or the module
// is missing.
#include "platform/window/window_loader.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/private_display.h"
#include "tests/support/program_start.h"

namespace {

namespace fs = std::filesystem;
using program_start::ReadUntil;
using program_start::TerminalScreenStarted;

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

TEST(WindowModule, FromTheBuildTreeItLoadsAndOpensAWindow) {
  // The build tree's programs look in the build tree, not in an installed copy.
  EXPECT_EQ(WindowModulePath(),
            (fs::path(PTREVOK_BINARY).parent_path() / "libptrevok_window.so").string());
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

// A terminal run maps no SDL at all: the first screen sounds no tone, and the window module is
// never loaded. Where the module is missing or cannot load (SDL not there), nothing of it shows
// on the pupil's screen.
TEST_F(ProgramStart, WithoutAWindowToOpenTheTerminalServesAndNoSdlIsMapped) {
  // A file of SDL's name that is no library: the module's load fails as without SDL installed.
  const fs::path no_sdl = directory_ / "no-sdl";
  fs::create_directory(no_sdl);
  std::ofstream(no_sdl / "libSDL2-2.0.so.0").close();
  struct Case {
    const char* name;
    bool lone;  // a program moved away from its module
    std::vector<std::string> settings;
  };
  const Case cases[] = {
      {"no display named", false, {}},
      {"a terminal asked for beside a display", false, {"PTREVOK_ADAPTER=color", "DISPLAY=:0"}},
      {"a display named but the module missing", true, {"DISPLAY=:0"}},
      {"a display named but SDL not to be loaded",
       false,
       {"DISPLAY=:0", "LD_LIBRARY_PATH=" + no_sdl.string()}},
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
    for (const char* word : {"module", "SDL", "window"}) {
      EXPECT_EQ(output.find(word), std::string::npos) << word << " shown: " << output;
    }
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
       "ptrevok: the window module is missing ",
       "looked for"},
      // Nothing asked for, no terminal: the missing module is the fault worth naming.
      {"a display named, the module missing, no terminal",
       true,
       {"DISPLAY=:0"},
       "ptrevok: the window module is missing ",
       "looked for"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartWithoutTerminal(c.lone ? LoneProgram() : std::string(PTREVOK_BINARY), c.settings);
    int status = 0;
    const std::string errors = ReadToEnd(status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(errors.rfind(c.error_starts, 0), 0u) << errors;
    EXPECT_NE(errors.find(c.error_has), std::string::npos) << errors;
    // Exactly where it looked: the directory it was built to look in, wherever it now is.
    if (c.lone && !c.error_has.empty()) {
      EXPECT_EQ(errors,
                c.error_starts + "(looked for " PTREVOK_NO_MODULE_DIR "/libptrevok_window.so)\n");
    }
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
    if (c.lone) fs::remove(directory_ / "ptrevok");
  }
}

// What SDL's display drivers said on the way (XDG_RUNTIME_DIR is unset here, which one of them
// names) stays off the pupil's terminal: nothing but control sequences before its screen.
void ExpectNoTextBeforeTheScreen(const std::string& output) {
  const std::string before = output.substr(0, output.find("\x1b[?1049h"));
  EXPECT_TRUE(std::none_of(before.begin(), before.end(), [](char c) { return std::isalpha(c); }))
      << before;
}

// A window that cannot open, for whatever reason, leaves the run to a terminal where there is
// one, as a missing module does; without a terminal, or with the window asked for, it is a
// one-line error.
TEST_F(ProgramStart, AWindowThatCannotOpenLeavesTheRunToTheTerminal) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  // Its only screen has 8 bits a pixel: no window of the program can open on it.
  const PrivateDisplay display("1024x768x8");
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  struct Case {
    const char* name;
    bool terminal;
    std::vector<std::string> settings;
    const char* error;  // null: the terminal serves
  };
  const std::string on_display = "DISPLAY=" + display.Name();
  const Case cases[] = {
      {"an 8-bit display, from a terminal", true, {on_display}, nullptr},
      {"a display that cannot be reached, from a terminal", true, {"DISPLAY=:0.9999"}, nullptr},
      {"an 8-bit display, no terminal",
       false,
       {on_display},
       "ptrevok: cannot open a window on this display\n"},
      {"an 8-bit display, the window asked for",
       true,
       {on_display, "PTREVOK_ADAPTER=ega"},
       "ptrevok: cannot open a window on this display\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> settings = c.settings;
    settings.push_back("SDL_AUDIODRIVER=dummy");
    c.terminal ? StartOnTerminal(PTREVOK_BINARY, settings)
               : StartWithoutTerminal(PTREVOK_BINARY, settings);
    std::string output;
    if (c.error == nullptr) {
      ReadUntil(fd_, output, TerminalScreenStarted);
      EXPECT_TRUE(TerminalScreenStarted(output)) << output;
      ExpectNoTextBeforeTheScreen(output);
      kill(pid_, SIGTERM);
      int status = 0;
      ReadToEnd(status);
      EXPECT_EQ(status, 128 + SIGTERM);
    } else {
      int status = 0;
      EXPECT_EQ(ReadToEnd(status), c.error);
      EXPECT_EQ(status, 1);
    }
  }
}

// The last line of what the program wrote: its own, after what the libraries said on the way.
std::string LastLine(const std::string& errors) {
  const std::size_t end = errors.size() - (!errors.empty() && errors.back() == '\n' ? 1 : 0);
  const std::size_t start = errors.rfind('\n', end == 0 ? 0 : end - 1);
  return errors.substr(start == std::string::npos ? 0 : start + 1, end - (start + 1));
}

// A run's settings and the line it ends on.
struct RefusalLine {
  const char* name;
  std::vector<std::string> settings;
  std::string line;
};

// A display that opens no window is named, with the reason: no server there, the server's own
// refusal of the program's authorization, a screen it does not have; the window asked for says
// so, not that it needs a display.
TEST_F(ProgramStart, ADisplayThatCannotBeOpenedIsNamedWithTheReason) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  const std::string server_authority = temp_.File("server.auth");
  WriteAuthority(server_authority, "0123456789abcdef");
  const PrivateDisplay guarded("", {"-auth", server_authority});
  ASSERT_FALSE(guarded.Name().empty()) << "Xvfb did not start";
  const std::string wrong_authority = temp_.File("wrong.auth");
  WriteAuthority(wrong_authority, "fedcba9876543210");
  const std::string missing_authority = temp_.File("missing.auth");
  const std::string nowhere = UnusedDisplayName();
  const std::string refused =
      "the X server of the display " + guarded.Name() + " refused the program";
  const RefusalLine cases[] = {
      {"no server, the window asked for",
       {"DISPLAY=" + nowhere, "PTREVOK_ADAPTER=ega"},
       "ptrevok: PTREVOK_ADAPTER=ega cannot open a window: no X server answers on the display " +
           nowhere},
      {"no server, no terminal",
       {"DISPLAY=" + nowhere},
       "ptrevok: needs a terminal or a graphical display to run: standard input is not a terminal "
       "and standard output is not a terminal, and no X server answers on the display " +
           nowhere},
      {"no authorization",
       {"DISPLAY=" + guarded.Name(), "XAUTHORITY=" + missing_authority, "PTREVOK_ADAPTER=ega"},
       "ptrevok: PTREVOK_ADAPTER=ega cannot open a window: " + refused +
           " (\"Authorization required, but no authorization protocol specified\", with "
           "XAUTHORITY " +
           missing_authority + ")"},
      {"the wrong cookie",
       {"DISPLAY=" + guarded.Name(), "XAUTHORITY=" + wrong_authority, "PTREVOK_ADAPTER=ega"},
       "ptrevok: PTREVOK_ADAPTER=ega cannot open a window: " + refused +
           " (\"Invalid MIT-MAGIC-COOKIE-1 key\", with XAUTHORITY " + wrong_authority + ")"},
      {"a screen the server does not have",
       {"DISPLAY=" + guarded.Name() + ".7", "XAUTHORITY=" + server_authority,
        "PTREVOK_ADAPTER=ega"},
       "ptrevok: PTREVOK_ADAPTER=ega cannot open a window: the X server of the display " +
           guarded.Name() + " has no screen 7"},
  };
  for (const RefusalLine& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> settings = c.settings;
    settings.push_back("SDL_AUDIODRIVER=dummy");
    StartWithoutTerminal(PTREVOK_BINARY, settings);
    int status = 0;
    const std::string errors = ReadToEnd(status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(LastLine(errors), c.line) << errors;
  }
}

}  // namespace
