// Cells as the terminal shows them, so that a change nobody could see sends nothing.
#pragma once

#include <cstdint>

#include "console/platform.h"
#include "platform/terminal/terminal_colours.h"

// Whether code page 437 `code` shows as a blank in the terminal (space, 0 and 255 among others).
bool BlankGlyph(std::uint8_t code);

// The cell as it shows: a blank (a blank glyph, or one hidden in its own background) becomes a
// space in one attribute per background, whatever its foreground; any other cell stays as it is.
// Blanks then draw alike, so the terminal library can clear runs of them at once. `colour` and
// `palette` are the terminal presenter's.
Cell ShownCell(Cell cell, bool colour, TerminalPalette palette);

// Whether two cells look the same in the terminal.
bool CellsLookAlike(Cell a, Cell b, bool colour, TerminalPalette palette);

// Whether a whole row of kColumns cells looks the same.
bool RowLooksAlike(const Cell* shown, const Cell* wanted, bool colour, TerminalPalette palette);
