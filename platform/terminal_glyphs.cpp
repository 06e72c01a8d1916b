// Code page 437 glyphs for the terminal.
#include "platform/terminal_glyphs.h"

#include "console/cp437.h"

// Maps a code page 437 code to Unicode, with a blank for control characters, surrogates and
// out-of-range values, and encodes the result as UTF-8.
char32_t TerminalGlyph(std::uint8_t code) {
  char32_t glyph = Cp437ToUnicode(code);
  bool control = glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0);
  bool invalid = glyph > 0x10FFFF || (glyph >= 0xD800 && glyph < 0xE000);
  return control || invalid ? U' ' : glyph;
}

std::string TerminalGlyphUtf8(std::uint8_t code) {
  return Utf8FromUnicode(TerminalGlyph(code));
}
