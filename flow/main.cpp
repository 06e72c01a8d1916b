// The program's entry: picks the presenter the machine offers (or PTREVOK_ADAPTER asks for) and
// runs the program on it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "flow/run.h"
#include "platform/audio.h"
#include "platform/terminal.h"
#include "platform/window.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "ptrevok: %s\n", message.c_str());
  return 1;
}

bool HaveTerminal() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

}  // namespace

int main() {
  const char* setting = std::getenv("PTREVOK_ADAPTER");
  const std::string adapter = setting ? setting : "";

  std::unique_ptr<Platform> platform;
  if (adapter == "ega" || (adapter.empty() && GraphicalDisplayAvailable())) {
    if (!GraphicalDisplayAvailable()) return Fail("PTREVOK_ADAPTER=ega needs a graphical display");
    platform = OpenSdlWindow(OpenToneOutput());
    if (!platform) return Fail("cannot open a window on this display");
  } else if (adapter.empty() || adapter == "color" || adapter == "colour" || adapter == "mono") {
    if (!HaveTerminal()) return Fail("needs a terminal or a graphical display to run");
    const bool colour = adapter == "mono" ? false : adapter.empty() ? TerminalHasColour() : true;
    platform = OpenTerminal(colour, OpenToneOutput());
    if (!platform) return Fail("cannot use this terminal");
  } else {
    return Fail("PTREVOK_ADAPTER must be ega, color or mono, not \"" + adapter + "\"");
  }

  RunResult result;
  try {
    result = RunProgram(*platform);
  } catch (const std::exception& error) {
    platform->Restore();
    return Fail(std::string("stopped: ") + error.what());
  }
  platform.reset();
  if (!result.message.empty()) Fail(result.message);
  return result.status;
}
