// Stand-in glyphs until the table generated from the console font is linked in.
#include "console/font.h"

const std::uint8_t* GlyphRows(std::uint8_t code) {
  static const std::uint8_t blank[14] = {};
  static const std::uint8_t box[14] = {0,    0,    0x7E, 0x42, 0x42, 0x42, 0x42,
                                       0x42, 0x42, 0x42, 0x7E, 0,    0,    0};
  return code == ' ' || code == 0 || code == 255 ? blank : box;
}
