// The program's entry: picks the presenter the machine offers (or PTREVOK_ADAPTER asks for) and
// runs the program on it. The window presenter is a module, loaded only when a display may be
// there, so that a run in a terminal starts quickly and small.
#include <fcntl.h>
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

// One line naming the program; what came from outside (an environment value, a path) shows its
// control bytes as visible escapes rather than sending them to the terminal.
int Fail(std::string_view message) {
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
  std::fputs(StandardErrorLines(result.message).c_str(), stderr);
  return result.status;
}
