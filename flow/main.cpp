// The program's entry: picks the presenter the machine offers (or PTREVOK_ADAPTER asks for) and
// runs the program on it. The window presenter is a module, loaded only when a display may be
// there, so that a run in a terminal starts quickly and small.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "flow/run.h"
#include "flow/visible_text.h"
#include "platform/audio/audio.h"
#include "platform/terminal/terminal.h"
#include "platform/window/window_loader.h"
#include "program/program_state.h"

namespace {

// What the libraries the window loads write to standard error (a sound system's complaints on a
// machine without a sound card, a display's on the way to the one that answers) would land on
// the pupil's terminal. While they run, standard error goes into a file in memory instead; what
// it holds is shown only ahead of a message of the program's own, which it may explain.
struct HeldErrors {
  int file = -1;          // where standard error goes meanwhile
  int started_with = -1;  // the standard error the program was started with
};
HeldErrors held_errors;

// Only a terminal is held from: a log file or a pipe keeps everything, as it always has.
void HoldLibraryMessages() {
  if (!isatty(STDERR_FILENO)) return;
  const int file = memfd_create("ptrevok-library-messages", MFD_CLOEXEC);
  if (file < 0) return;
  const int started_with = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (started_with < 0 || dup2(file, STDERR_FILENO) < 0) {
    if (started_with >= 0) close(started_with);
    close(file);
    return;
  }
  held_errors = {file, started_with};
}

// Standard error back to where it was, with what the libraries wrote meanwhile when `show`.
void ReleaseLibraryMessages(bool show) {
  if (held_errors.file < 0) return;
  std::fflush(stderr);
  dup2(held_errors.started_with, STDERR_FILENO);
  close(held_errors.started_with);
  // A few lines explain a failure; a library repeating itself for a whole session does not.
  constexpr off_t kShownBytes = 16 * 1024;
  char buffer[4096];
  char last = '\n';
  for (off_t at = 0; show && at < kShownBytes;) {
    const ssize_t got = pread(held_errors.file, buffer, sizeof buffer, at);
    if (got <= 0 || write(STDERR_FILENO, buffer, std::size_t(got)) != got) break;
    last = buffer[got - 1];
    at += got;
  }
  // A library's text without its line's end (a server's reason for refusing, say) would run
  // into the program's own line.
  if (last != '\n' && write(STDERR_FILENO, "\n", 1) != 1) {
    // Nothing more can be said where standard error does not take a byte.
  }
  close(held_errors.file);
  held_errors = {};
}

// One line naming the program; what came from outside (an environment value, a path) shows its
// control bytes as visible escapes rather than sending them to the terminal.
int Fail(std::string_view message) {
  ReleaseLibraryMessages(true);
  std::fprintf(stderr, "ptrevok: %s\n", VisibleText(message).c_str());
  return 1;
}

// A standard descriptor the program was started without would be taken by the next file opened
// (the display connection, say), and what any library then writes to standard error would go
// into it. Each one closed is opened on /dev/null, in order, so each open takes its place.
void OpenClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

bool HaveTerminal() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

// Descriptors a presenter opens besides the standard three: the display's connections or the
// terminal's description, the signals' pipes, the configuration file and its temporary copy.
constexpr int kDescriptorsNeeded = 8;

// Why nothing could be opened, when the cause is a limit on open files too low for the program:
// empty when that many more can still be opened.
std::string DescriptorShortage() {
  int opened[kDescriptorsNeeded];
  int count = 0;
  bool short_of_them = false;
  for (; count < kDescriptorsNeeded; ++count) {
    opened[count] = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (opened[count] < 0) {
      short_of_them = errno == EMFILE;
      break;
    }
  }
  for (int i = 0; i < count; ++i) close(opened[i]);
  if (!short_of_them) return {};
  rlimit limit{};
  const std::string allowed =
      getrlimit(RLIMIT_NOFILE, &limit) == 0 ? std::to_string(limit.rlim_cur) : "too few";
  return "only " + allowed + " open files are allowed (ulimit -n), too few to run";
}

// What a standard stream is when it is not a terminal, for a message that says which one is.
std::string StreamKind(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return "closed";
  if (S_ISFIFO(info.st_mode)) return "a pipe";
  if (S_ISREG(info.st_mode)) return "a file";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  return "not a terminal";
}

// Which of standard input and output is not a terminal, and what it is instead.
std::string NotATerminal() {
  std::string what;
  for (const auto& [fd, name] :
       {std::pair{STDIN_FILENO, "standard input"}, std::pair{STDOUT_FILENO, "standard output"}}) {
    if (isatty(fd)) continue;
    if (!what.empty()) what += " and ";
    const std::string kind = StreamKind(fd);
    what +=
        std::string(name) + " is " + kind + (kind == "not a terminal" ? "" : ", not a terminal");
  }
  return what;
}

// What PTREVOK_ADAPTER asks for; without it the machine decides (a display, else a terminal).
struct AdapterAsked {
  bool valid = true;
  bool window = false;         // the window and nothing else
  bool terminal = false;       // a terminal and never the window
  std::optional<bool> colour;  // the terminal's colour, when asked
  std::string setting;         // as it was given
};

AdapterAsked ReadAdapterSetting() {
  const char* value = std::getenv("PTREVOK_ADAPTER");
  AdapterAsked asked;
  asked.setting = value ? value : "";
  if (asked.setting == "ega") {
    asked.window = true;
  } else if (asked.setting == "color" || asked.setting == "colour" || asked.setting == "mono") {
    asked.terminal = true;
    asked.colour = asked.setting != "mono";
  } else {
    asked.valid = asked.setting.empty();
  }
  return asked;
}

// The window, when its module loads, the display answers and a window opens on it; otherwise
// null, and `why` says what stood in the way (the module, the window), if not just the display,
// or `display_why` why the display opens no window.
std::unique_ptr<Platform> OpenWindow(std::string& why, std::string& display_why) {
  HoldLibraryMessages();
  const std::optional<WindowModule> window = WindowModule::Load(WindowModulePath(), why);
  if (!window) return nullptr;
  if (!window->DisplayAvailable()) {
    display_why = window->DisplayRefusal();
    return nullptr;
  }
  std::unique_ptr<Platform> platform =
      window->Open(OpenToneOutput(), [] { return EntryStyle == 2; });
  if (!platform) why = "cannot open a window on this display";
  return platform;
}

// Why no window opened, for a run that asked for the window alone.
std::string NoWindow(const std::string& why, const std::string& display_why) {
  if (std::string shortage = DescriptorShortage(); !shortage.empty()) {
    return "cannot open a window: " + shortage;
  }
  if (!why.empty()) return why;
  return display_why.empty() ? "PTREVOK_ADAPTER=ega needs a graphical display"
                             : "PTREVOK_ADAPTER=ega cannot open a window: " + display_why;
}

// Why neither a window nor the terminal could serve, with no terminal there. With a display but
// no window, the window is what is wrong, not the missing terminal.
std::string NoPresenter(bool display_named, const std::string& window_why,
                        const std::string& display_why) {
  if (std::string shortage = DescriptorShortage(); display_named && !shortage.empty()) {
    return "cannot open a window: " + shortage;
  }
  if (!window_why.empty()) return window_why;
  return "needs a terminal or a graphical display to run: " + NotATerminal() +
         (!display_why.empty() ? ", and " + display_why
          : display_named      ? ", and no window opens on the display named"
                               : ", and no display is named (DISPLAY, WAYLAND_DISPLAY)");
}

// The terminal presenter, which keeps libraries off its own screen; null with `why` said when
// the terminal cannot be used.
std::unique_ptr<Platform> OpenTerminalPresenter(std::optional<bool> colour, std::string& why) {
  ReleaseLibraryMessages(false);
  // The terminal's description is a file too: with no descriptor left it cannot be read.
  if (std::string refusal = TerminalRefusal(); !refusal.empty()) {
    const std::string shortage = DescriptorShortage();
    why = shortage.empty() ? refusal : "cannot use this terminal: " + shortage;
    return nullptr;
  }
  std::unique_ptr<Platform> platform =
      OpenTerminal(colour ? *colour : TerminalHasColour(), OpenToneOutput());
  if (!platform) {
    const std::string shortage = DescriptorShortage();
    why = "cannot use this terminal" + (shortage.empty() ? "" : ": " + shortage);
  }
  return platform;
}

// The run on the presenter, then what it has to say once the presenter is gone.
int RunOn(std::unique_ptr<Platform> platform) {
  ProgramEnd end;
  try {
    end = RunProgram(*platform);
  } catch (const std::exception& error) {
    // The standard library's own failures (memory, threads): the terminal is left as found.
    platform->Restore();
    return Fail(std::string("stopped: ") + error.what());
  }
  platform.reset();
  // What the libraries wrote is shown only ahead of a message of the program's own.
  ReleaseLibraryMessages(!end.message.empty());
  std::fputs(StandardErrorLines(end.message).c_str(), stderr);
  return end.status;
}

}  // namespace

// The start-up's story: what was asked for, whether a display is there, the window if it may
// open, else the terminal, then the run. Where no window opens, for want of the module, the
// display or a window on it, the terminal serves, unless the window was asked for.
int main() {
  // First of all, before any library is called.
  OpenClosedStandardDescriptors();
  // A limit on file sizes is a reason a write fails (EFBIG), reported as a full disk is, not a
  // signal that ends the program with nothing said and a temporary file left behind.
  signal(SIGXFSZ, SIG_IGN);

  const AdapterAsked asked = ReadAdapterSetting();
  if (!asked.valid) {
    return Fail("PTREVOK_ADAPTER must be ega, color or mono, not \"" + asked.setting + "\"");
  }
  const bool display_named = DisplayMayBeThere([](const char* name) { return std::getenv(name); });

  std::string window_why, display_why;
  std::unique_ptr<Platform> platform;
  if (!asked.terminal && display_named) platform = OpenWindow(window_why, display_why);
  if (!platform && asked.window) return Fail(NoWindow(window_why, display_why));
  if (!platform) {
    if (!HaveTerminal()) return Fail(NoPresenter(display_named, window_why, display_why));
    std::string terminal_why;
    platform = OpenTerminalPresenter(asked.colour, terminal_why);
    if (!platform) return Fail(terminal_why);
  }
  return RunOn(std::move(platform));
}
