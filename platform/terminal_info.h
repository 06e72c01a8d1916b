// What the terminal description says about the terminal.
#pragma once

#include <string>

// Colours the terminal named by TERM offers, read without opening it; 0 when unknown.
int TerminfoColourCount();
// A string capability of the terminal opened by ncurses; empty when it has none.
std::string TerminfoString(const char* name);
