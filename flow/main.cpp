// The program's entry: picks the presenter the machine offers (or PTREVOK_ADAPTER asks for) and
// runs the program on it. The window presenter is a module, loaded only when a display may be
// there, so that a run in a terminal starts quickly and small.
#include <fcntl.h>
#include <sys/mman.h>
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
  for (off_t at = 0; show && at < kShownBytes;) {
    const ssize_t got = pread(held_errors.file, buffer, sizeof buffer, at);
    if (got <= 0 || write(STDERR_FILENO, buffer, std::size_t(got)) != got) break;
    at += got;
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

}  // namespace

int main() {
  // First of all, before any library is called.
  OpenClosedStandardDescriptors();

  const char* setting = std::getenv("PTREVOK_ADAPTER");
  const std::string adapter = setting ? setting : "";
  const bool window_asked = adapter == "ega";
  const bool terminal_asked = adapter == "color" || adapter == "colour" || adapter == "mono";
  if (!adapter.empty() && !window_asked && !terminal_asked) {
    return Fail("PTREVOK_ADAPTER must be ega, color or mono, not \"" + adapter + "\"");
  }

  // The window module is loaded only when a window may open. Where no window opens, for want of
  // the module, the display or a window on it, the terminal serves, unless the window was asked
  // for.
  std::unique_ptr<Platform> platform;
  std::string window_error;
  if (!terminal_asked && DisplayMayBeThere([](const char* name) { return std::getenv(name); })) {
    HoldLibraryMessages();
    if (const std::optional<WindowModule> window =
            WindowModule::Load(WindowModulePath(), window_error)) {
      if (!window->DisplayAvailable()) {
        if (window_asked) window_error = "PTREVOK_ADAPTER=ega needs a graphical display";
      } else if (platform = window->Open(OpenToneOutput()); !platform) {
        window_error = "cannot open a window on this display";
      }
    }
  }
  if (!platform && window_asked) {
    return Fail(window_error.empty() ? "PTREVOK_ADAPTER=ega needs a graphical display"
                                     : window_error);
  }
  if (!platform) {
    if (!HaveTerminal()) {
      // With a display but no window, the window is what is wrong, not the missing terminal.
      return Fail(window_error.empty() ? "needs a terminal or a graphical display to run"
                                       : window_error);
    }
    // The terminal presenter keeps libraries off its own screen.
    ReleaseLibraryMessages(false);
    if (std::string refusal = TerminalRefusal(); !refusal.empty()) return Fail(refusal);
    const bool colour = adapter == "mono" ? false : adapter.empty() ? TerminalHasColour() : true;
    platform = OpenTerminal(colour, OpenToneOutput());
    if (!platform) return Fail("cannot use this terminal");
  }

  RunResult result;
  try {
    result = RunProgram(*platform);
  } catch (const std::exception& error) {
    platform->Restore();
    return Fail(std::string("stopped: ") + error.what());
  }
  platform.reset();
  // What the libraries wrote is shown only ahead of a message of the program's own.
  ReleaseLibraryMessages(!result.message.empty());
  std::fputs(StandardErrorLines(result.message).c_str(), stderr);
  return result.status;
}
