// The character a terminal shows for each code page 437 code.
#pragma once

#include <cstdint>
#include <string>

// Its code page 437 glyph as Unicode, never a control character (a blank stands in where the
// table has none), so nothing written to the terminal can act as a control byte.
char32_t TerminalGlyph(std::uint8_t code);
std::string TerminalGlyphUtf8(std::uint8_t code);
