// The character a terminal shows for each code page 437 code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Its code page 437 glyph as Unicode, never a control character (a blank stands in where the
// table has none), so nothing written to the terminal can act as a control byte.
char32_t TerminalGlyph(std::uint8_t code);
std::string TerminalGlyphUtf8(std::uint8_t code);

// What to send for `glyph` to a terminal whose font lacks some characters (the Linux console):
// the glyph itself if the font has it, else the first of its stand-ins the font has, ending in
// ASCII (shades step to a neighbouring shade, then a block, then "#"; double lines to single
// lines, then "-", "|" or "+"). Glyphs without stand-ins are sent as they are.
char32_t GlyphFontCanShow(char32_t glyph, const std::function<bool(char32_t)>& font_has);
