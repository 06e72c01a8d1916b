// What the terminal description says about the terminal.
#pragma once

#include <string>

// Colours the terminal named by TERM offers, read without opening it (once per run, like the
// cursor addressing below); 0 when unknown.
int TerminfoColourCount();
// A string capability of the terminal opened by ncurses; empty when it has none.
std::string TerminfoString(const char* name);
// Whether the terminal named by TERM can move its cursor to any cell (a dumb or hard-copy one
// cannot), read without opening it; Unknown when there is no description of it.
enum class CursorAddressing { Unknown, Missing, Present };
CursorAddressing TerminfoCursorAddressing();
