// Text in several colours on one row: pieces written one after another, each in a foreground
// colour of its own, on whatever background is set.
#pragma once

#include <initializer_list>
#include <string_view>

struct Piece {
  int foreground;
  std::string_view text;
};

// Writes the pieces at the cursor; the cursor stays after the last.
void WritePieces(std::initializer_list<Piece> pieces);
// Writes the pieces at the cursor, the last one ending the line.
void WritePiecesLine(std::initializer_list<Piece> pieces);
