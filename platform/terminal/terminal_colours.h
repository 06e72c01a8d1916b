// How a cell's PC attribute looks in a terminal: which of the terminal's colours stand for the
// PC's sixteen, and how a terminal without colour tells attributes apart.
#pragma once

#include <cstdint>

enum class TerminalPalette {
  Xterm256,  // the 256-colour palette: brown and dark grey as the PC shows them
  Ansi16,    // the sixteen ANSI colours, in PC order
  Ansi8,     // eight ANSI colours; bright foregrounds drawn bold
};

TerminalPalette PaletteForColourCount(int colour_count);

// The terminal colour number for PC colour 0-15.
int TerminalColour(TerminalPalette palette, int pc_colour);

struct CellLook {
  int foreground = -1;  // terminal colour numbers; -1: the terminal's own (no colour)
  int background = -1;
  bool bold = false;
  bool reverse = false;
  bool hidden = false;  // foreground equals background: the glyph cannot be seen
};

CellLook ColourLook(TerminalPalette palette, std::uint8_t attribute);
// Without colour: reverse video where the background is brighter than the foreground (7 on 0
// is normal, 0 on 7 reverse), bold for a bright foreground on a dark background.
CellLook MonoLook(std::uint8_t attribute);
