// The 8 x 14 glyphs of code page 437, as the graphics surface paints them: 14 rows a glyph,
// bit 7 the leftmost pixel.
#pragma once

#include <cstdint>

const std::uint8_t* GlyphRows(std::uint8_t code);
