// Rows of text in several foreground colours, written through the console's text operations.
#include "screens/coloured_text.h"

#include "console/screen.h"

void WritePieces(std::initializer_list<Piece> pieces) {
  for (const Piece& piece : pieces) {
    SetColours(piece.foreground);
    WriteText(piece.text);
  }
}

void WritePiecesLine(std::initializer_list<Piece> pieces) {
  for (const Piece* piece = pieces.begin(); piece != pieces.end(); ++piece) {
    SetColours(piece->foreground);
    if (piece + 1 != pieces.end()) {
      WriteText(piece->text);
    } else {
      WriteLine(piece->text);
    }
  }
}
