// Terminal description look-ups. term.h defines many short macros, so it stays in this file.
#include "platform/terminal_info.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

// Reads the terminfo description. The colour and cursor look-ups each load it into the global
// cur_term, free it and put the previous terminal back; TerminfoString reads whatever cur_term
// holds, so a terminal must already be set up.
int TerminfoColourCount() {
  TERMINAL* previous = cur_term;
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
    set_curterm(previous);
    return 0;
  }
  int count = tigetnum("colors");
  del_curterm(cur_term);
  set_curterm(previous);
  // tigetnum answers with a negative number when there is no such count.
  return count < 0 ? 0 : count;
}

CursorAddressing TerminfoCursorAddressing() {
  TERMINAL* previous = cur_term;
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
    set_curterm(previous);
    return CursorAddressing::Unknown;
  }
  const char* move = tigetstr("cup");
  bool present =
      move != nullptr && move != reinterpret_cast<const char*>(-1) && tigetflag("hc") <= 0;
  // Freed only after the test above, since move points into this terminal's data.
  del_curterm(cur_term);
  set_curterm(previous);
  return present ? CursorAddressing::Present : CursorAddressing::Missing;
}

std::string TerminfoString(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}
