// Terminal description look-ups. term.h defines many short macros, so it stays in this file.
#include "platform/terminal/terminal_info.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>

namespace {

// What start-up asks of the description, read once: colours and cursor addressing are both
// wanted before ncurses opens the terminal.
struct Description {
  bool found = false;
  int colours = 0;
  bool cursor_addressing = false;
};

const Description& DescriptionOfTerm() {
  static const Description description = [] {
    Description read;
    TERMINAL* previous = cur_term;
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
      set_curterm(previous);
      return read;
    }
    read.found = true;
    read.colours = std::max(tigetnum("colors"), 0);
    const char* move = tigetstr("cup");
    read.cursor_addressing =
        move != nullptr && move != reinterpret_cast<const char*>(-1) && tigetflag("hc") <= 0;
    del_curterm(cur_term);
    set_curterm(previous);
    return read;
  }();
  return description;
}

}  // namespace

int TerminfoColourCount() {
  return DescriptionOfTerm().colours;
}

CursorAddressing TerminfoCursorAddressing() {
  const Description& description = DescriptionOfTerm();
  if (!description.found) return CursorAddressing::Unknown;
  return description.cursor_addressing ? CursorAddressing::Present : CursorAddressing::Missing;
}

std::string TerminfoString(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}
