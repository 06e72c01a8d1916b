// Build-time tool: turns console-setup's Uni2-VGA14 font (PSF1, 8 x 14, with a Unicode table)
// into the console's table of 256 code page 437 glyphs (console/font.h), written as C++ source.
//
// Usage: make_font FONT.psf OUTPUT.cpp   (the font already decompressed)
//
// The font is looked up through the code page 437 -> Unicode table. Where it has no glyph or a
// poor one, the glyph is drawn here instead:
//   - no glyph at all: 16 ►, 17 ◄, 158 ₧, 169 ⌐, 236 ∞, 239 ∩, 240 ≡, 252 ⁿ;
//   - 20 ¶ is blank in the font, and 30 ▲ and 31 ▼ share the arrows of 24 ↑ and 25 ↓;
//   - the double and mixed box lines (181-190, 198-216) share the single lines' glyphs, so the
//     frames would lose their double rules. All box lines 179-218 are built from their four
//     arms; the single ones must come out identical to the font's, which checks the geometry.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/cp437.h"

namespace {

constexpr int kHeight = 14;
using Glyph = std::array<std::uint8_t, kHeight>;  // one byte a row, bit 7 the leftmost pixel

struct PsfFont {
  std::vector<Glyph> glyphs;
  std::map<char32_t, int> index_of;  // first glyph listed for each code point
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "make_font: %s\n", message.c_str());
  std::exit(1);
}

PsfFont ReadPsf1(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (bytes.size() < 4 || bytes[0] != 0x36 || bytes[1] != 0x04) Fail(path + " is not a PSF1 font");
  const int mode = bytes[2];
  const int height = bytes[3];
  if (height != kHeight) Fail(path + " is not 14 pixels high");
  if ((mode & 0x02) == 0) Fail(path + " has no Unicode table");
  const int count = (mode & 0x01) ? 512 : 256;
  std::size_t at = 4;
  if (bytes.size() < at + std::size_t(count) * kHeight) Fail(path + " is cut short");

  PsfFont font;
  font.glyphs.resize(count);
  for (auto& glyph : font.glyphs) {
    for (auto& row : glyph) row = bytes[at++];
  }
  // Per glyph: 16-bit code points, then optional sequences each opened by 0xFFFE (combined
  // characters, of no use here), closed by 0xFFFF.
  for (int glyph = 0; glyph < count; ++glyph) {
    bool in_sequence = false;
    for (;;) {
      if (at + 2 > bytes.size()) Fail(path + ": Unicode table cut short");
      const unsigned value = bytes[at] | (bytes[at + 1] << 8);
      at += 2;
      if (value == 0xFFFF) break;
      if (value == 0xFFFE) {
        in_sequence = true;
      } else if (!in_sequence) {
        font.index_of.emplace(char32_t(value), glyph);
      }
    }
  }
  return font;
}

// Glyphs drawn side by side: each of the 14 rows holds one 8-character row of every glyph, the
// glyphs separated by a blank, '#' for a lit pixel.
void DrawBlock(std::map<int, Glyph>& drawn, const std::vector<int>& codes,
               const std::array<const char*, kHeight>& rows) {
  for (std::size_t i = 0; i < codes.size(); ++i) {
    Glyph glyph{};
    for (int y = 0; y < kHeight; ++y) {
      const std::string row = rows[y];
      if (row.size() != codes.size() * 9 - 1) Fail("a drawn glyph row has the wrong length");
      for (int x = 0; x < 8; ++x) {
        if (row[i * 9 + x] == '#') glyph[y] |= std::uint8_t(0x80 >> x);
      }
    }
    drawn[codes[i]] = glyph;
  }
}

// Box lines from their arms: 0 none, 1 single, 2 double. A single vertical stroke is columns
// 3-4, a double one columns 2-3 and 5-6; a single horizontal stroke is row 7, a double one rows
// 6 and 8. Where strokes meet, a double rule shows its gap and its inner corners, as on the PC.
struct Arms {
  int up, down, left, right;
};

Glyph BoxGlyph(Arms arms) {
  Glyph glyph{};
  auto fill = [&](int x0, int x1, int y0, int y1) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) glyph[y] |= std::uint8_t(0x80 >> x);
    }
  };
  const int v = arms.up ? arms.up : arms.down;
  const int h = arms.left ? arms.left : arms.right;
  const bool up = arms.up, down = arms.down, left = arms.left, right = arms.right;

  if (v == 1) {
    // Where a double rule runs straight through, a single stroke ending on it stops at the
    // near rail; otherwise it reaches the far rail (a corner or a crossing).
    if (up) fill(3, 4, 0, h == 2 ? (left && right && !down ? 6 : 8) : 7);
    if (down) fill(3, 4, h == 2 ? (left && right && !up ? 8 : 6) : 7, 13);
  } else if (v == 2) {
    if (h == 2) {
      // Each rail turns into the horizontal rail on its own side: inner corners stop at the
      // near rail, outer ones reach the far rail.
      if (up) {
        fill(2, 3, 0, left ? 6 : 8);
        fill(5, 6, 0, right ? 6 : 8);
      }
      if (down) {
        fill(2, 3, left ? 8 : 6, 13);
        fill(5, 6, right ? 8 : 6, 13);
      }
    } else {
      if (up) {
        fill(2, 3, 0, 7);
        fill(5, 6, 0, 7);
      }
      if (down) {
        fill(2, 3, 7, 13);
        fill(5, 6, 7, 13);
      }
    }
  }

  if (h == 1) {
    const bool through = up && down && !(left && right);
    const int left_end = v == 2 ? (through ? 3 : 6) : 4;
    const int right_start = v == 2 ? (through ? 5 : 2) : 3;
    if (left) fill(0, left_end, 7, 7);
    if (right) fill(right_start, 7, 7, 7);
  } else if (h == 2) {
    if (v == 2) {
      if (left) {
        fill(0, up ? 3 : 6, 6, 6);
        fill(0, down ? 3 : 6, 8, 8);
      }
      if (right) {
        fill(up ? 5 : 2, 7, 6, 6);
        fill(down ? 5 : 2, 7, 8, 8);
      }
    } else {
      if (left) {
        fill(0, 4, 6, 6);
        fill(0, 4, 8, 8);
      }
      if (right) {
        fill(3, 7, 6, 6);
        fill(3, 7, 8, 8);
      }
    }
  }
  return glyph;
}

// Arms of the box lines 179-218, in code order.
constexpr std::array<Arms, 40> kBoxArms = {{
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0},  // │ ┤ ╡ ╢ ╖
    {0, 1, 2, 0}, {2, 2, 2, 0}, {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0},  // ╕ ╣ ║ ╗ ╝
    {2, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1},  // ╜ ╛ ┐ └ ┴
    {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2},  // ┬ ├ ─ ┼ ╞
    {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2}, {0, 2, 2, 2},  // ╟ ╚ ╔ ╩ ╦
    {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1},  // ╠ ═ ╬ ╧ ╨
    {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2},  // ╤ ╥ ╙ ╘ ╒
    {0, 2, 0, 1}, {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},  // ╓ ╫ ╪ ┘ ┌
}};
constexpr int kFirstBox = 179;

bool IsSingleBox(Arms arms) {
  return arms.up < 2 && arms.down < 2 && arms.left < 2 && arms.right < 2;
}

// Glyphs the font lacks or draws poorly, drawn in the style of its neighbours.
std::map<int, Glyph> DrawnGlyphs() {
  std::map<int, Glyph> drawn;
  // clang-format off
  //            16 ►     17 ◄     20 ¶     30 ▲     31 ▼     158 ₧
  DrawBlock(drawn, {16, 17, 20, 30, 31, 158}, {
                "........ ........ ........ ........ ........ ........",
                "........ ........ ........ ........ ........ ........",
                "#....... ......#. .####### ........ #######. ####....",
                "##...... .....##. ##.##.## ........ #######. ##.##...",
                "###..... ....###. ##.##.## ...#.... .#####.. ##.##...",
                "#####... ..#####. ##.##.## ...#.... .#####.. ####.#..",
                "######.. .######. .####.## ..###... ..###... ##..###.",
                "#######. #######. ...##.## ..###... ..###... ##...#..",
                "######.. .######. ...##.## .#####.. ...#.... ##...#..",
                "#####... ..#####. ...##.## .#####.. ...#.... ##...#..",
                "###..... ....###. ...##.## #######. ........ ##...#.#",
                "##...... .....##. ...##.## #######. ........ ##....#.",
                "#....... ......#. ........ ........ ........ ........",
                "........ ........ ........ ........ ........ ........"});
  //            236 ∞    239 ∩    240 ≡    252 ⁿ
  DrawBlock(drawn, {236, 239, 240, 252}, {
                "........ ........ ........ ........",
                "........ ........ ........ ........",
                "........ ........ ........ ##.##...",
                "........ .#####.. ........ .##.##..",
                "........ ##...##. #######. .##.##..",
                ".######. ##...##. ........ .##.##..",
                "##.##.## ##...##. ........ .##.##..",
                "##.##.## ##...##. #######. ........",
                ".######. ##...##. ........ ........",
                "........ ##...##. ........ ........",
                "........ ##...##. #######. ........",
                "........ ##...##. ........ ........",
                "........ ........ ........ ........",
                "........ ........ ........ ........"});
  // clang-format on
  return drawn;
}

// ⌐ is ¬ turned left to right, within the seven columns the font's glyphs use.
Glyph Mirrored(const Glyph& glyph) {
  Glyph mirrored{};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < 7; ++x) {
      if (glyph[y] & (0x80 >> x)) mirrored[y] |= std::uint8_t(0x80 >> (6 - x));
    }
    mirrored[y] |= glyph[y] & 0x01;
  }
  return mirrored;
}

std::optional<Glyph> FontGlyph(const PsfFont& font, char32_t character) {
  auto found = font.index_of.find(character);
  if (found == font.index_of.end()) return std::nullopt;
  return font.glyphs[found->second];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage: make_font FONT.psf OUTPUT.cpp");
  const PsfFont font = ReadPsf1(argv[1]);
  const std::map<int, Glyph> drawn = DrawnGlyphs();

  std::array<Glyph, 256> table{};
  for (int code = 1; code < 256; ++code) {  // code 0 stays blank
    if (auto it = drawn.find(code); it != drawn.end()) {
      table[code] = it->second;
      continue;
    }
    if (code >= kFirstBox && code < kFirstBox + int(kBoxArms.size())) {
      const Arms arms = kBoxArms[code - kFirstBox];
      table[code] = BoxGlyph(arms);
      if (IsSingleBox(arms) && FontGlyph(font, Cp437ToUnicode(code)) != table[code]) {
        Fail("box line " + std::to_string(code) + " does not match the font's single lines");
      }
      continue;
    }
    if (code == 169) {
      auto not_sign = FontGlyph(font, U'\u00AC');
      if (!not_sign) Fail("the font has no NOT SIGN to build 169 from");
      table[code] = Mirrored(*not_sign);
      continue;
    }
    auto glyph = FontGlyph(font, Cp437ToUnicode(code));
    if (!glyph) Fail("the font has no glyph for code " + std::to_string(code));
    table[code] = *glyph;
  }

  std::ostringstream out;
  out << "// Generated at build time by make_font from console-setup's Uni2-VGA14: do not edit.\n"
         "#include \"console/font.h\"\n\n"
         "namespace {\n\n"
         "const std::uint8_t kGlyphs[256][14] = {\n";
  for (int code = 0; code < 256; ++code) {
    out << "    {";
    for (int y = 0; y < kHeight; ++y) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02x", table[code][y]);
      out << hex << (y + 1 < kHeight ? ", " : "");
    }
    out << "},  // " << code << "\n";
  }
  out << "};\n\n"
         "}  // namespace\n\n"
         "const std::uint8_t* GlyphRows(std::uint8_t code) { return kGlyphs[code]; }\n";

  std::ofstream file(argv[2], std::ios::binary);
  file << out.str();
  if (!file) Fail(std::string("cannot write ") + argv[2]);
  return 0;
}
