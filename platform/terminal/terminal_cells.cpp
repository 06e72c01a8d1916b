// Cells compared by what the terminal shows of them.
#include "platform/terminal/terminal_cells.h"

#include "platform/terminal/terminal_glyphs.h"

bool BlankGlyph(std::uint8_t code) {
  const char32_t glyph = TerminalGlyph(code);
  return glyph == U' ' || glyph == U'\u00A0';
}

Cell ShownCell(Cell cell, bool colour, TerminalPalette palette) {
  const CellLook look = colour ? ColourLook(palette, cell.attribute) : MonoLook(cell.attribute);
  if (!look.hidden && !BlankGlyph(cell.glyph)) return cell;
  if (!colour) return {' ', std::uint8_t(look.reverse ? 0x70 : 0x07)};
  // Light grey writing, or black on the light grey background: the attributes the screens use
  // most, so blanks share their colour pairs.
  const int background = (cell.attribute >> 4) & 7;
  return {' ', std::uint8_t(background << 4 | (background == 7 ? 0 : 7))};
}

bool CellsLookAlike(Cell a, Cell b, bool colour, TerminalPalette palette) {
  return a == b || ShownCell(a, colour, palette) == ShownCell(b, colour, palette);
}

bool RowLooksAlike(const Cell* shown, const Cell* wanted, bool colour, TerminalPalette palette) {
  for (int column = 0; column < kColumns; ++column) {
    if (!CellsLookAlike(shown[column], wanted[column], colour, palette)) return false;
  }
  return true;
}
