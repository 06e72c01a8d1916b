// The generated 8x14 glyph table: every code has a glyph of its own, and box lines meet their
// neighbours at the cell edges.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "console/font.h"

namespace {

bool Lit(std::uint8_t code, int x, int y) {
  return GlyphRows(code)[y] & (0x80 >> x);
}

std::vector<std::uint8_t> Rows(std::uint8_t code) {
  const std::uint8_t* rows = GlyphRows(code);
  return {rows, rows + 14};
}

TEST(WindowFont, EveryCodeHasAGlyphOfItsOwnExceptTheBlanks) {
  // Keyed by the rows as bytes: GCC 12 warns falsely on comparing vectors under -O2.
  std::map<std::string, int> first_code;
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    const bool blank = code == 0 || code == 32 || code == 255;
    const std::vector<std::uint8_t> rows = Rows(code);
    EXPECT_EQ(rows == std::vector<std::uint8_t>(14, 0), blank);
    if (blank) continue;
    auto [it, inserted] = first_code.emplace(std::string(rows.begin(), rows.end()), code);
    EXPECT_TRUE(inserted) << "same glyph as code " << it->second;
  }
}

TEST(WindowFont, GlyphsTheFontLacksAreDrawn) {
  // ► ◄ ₧ ⌐ ∞ ∩ ≡ ⁿ: the uncovered codes get glyphs in the font's style, not blanks.
  for (int code : {16, 17, 158, 169, 236, 239, 240, 252}) {
    SCOPED_TRACE("code " + std::to_string(code));
    int lit = 0;
    for (int y = 0; y < 14; ++y) {
      for (int x = 0; x < 8; ++x) lit += Lit(code, x, y);
    }
    EXPECT_GE(lit, 8);
  }
  // ≡: three bars, like the font's = with one more.
  EXPECT_EQ(Rows(240),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 0xFE, 0, 0, 0xFE, 0, 0, 0xFE, 0, 0, 0}));
}

// Strokes where a box line leaves its cell: none, single or double.
struct Arms {
  int code, up, down, left, right;
};

std::set<int> Edge(int code, bool vertical_edge, int at) {
  std::set<int> lit;
  for (int i = 0; i < (vertical_edge ? 14 : 8); ++i) {
    if (vertical_edge ? Lit(code, at, i) : Lit(code, i, at)) lit.insert(i);
  }
  return lit;
}

TEST(WindowFont, BoxLinesMeetTheirNeighboursAtTheCellEdges) {
  const std::set<int> kNone, kSingleV{3, 4}, kDoubleV{2, 3, 5, 6}, kSingleH{7}, kDoubleH{6, 8};
  const std::set<int> vertical[] = {kNone, kSingleV, kDoubleV};
  const std::set<int> horizontal[] = {kNone, kSingleH, kDoubleH};
  const Arms boxes[] = {
      {179, 1, 1, 0, 0}, {180, 1, 1, 1, 0}, {181, 1, 1, 2, 0}, {182, 2, 2, 1, 0}, {183, 0, 2, 1, 0},
      {184, 0, 1, 2, 0}, {185, 2, 2, 2, 0}, {186, 2, 2, 0, 0}, {187, 0, 2, 2, 0}, {188, 2, 0, 2, 0},
      {189, 2, 0, 1, 0}, {190, 1, 0, 2, 0}, {191, 0, 1, 1, 0}, {192, 1, 0, 0, 1}, {193, 1, 0, 1, 1},
      {194, 0, 1, 1, 1}, {195, 1, 1, 0, 1}, {196, 0, 0, 1, 1}, {197, 1, 1, 1, 1}, {198, 1, 1, 0, 2},
      {199, 2, 2, 0, 1}, {200, 2, 0, 0, 2}, {201, 0, 2, 0, 2}, {202, 2, 0, 2, 2}, {203, 0, 2, 2, 2},
      {204, 2, 2, 0, 2}, {205, 0, 0, 2, 2}, {206, 2, 2, 2, 2}, {207, 1, 0, 2, 2}, {208, 2, 0, 1, 1},
      {209, 0, 1, 2, 2}, {210, 0, 2, 1, 1}, {211, 2, 0, 0, 1}, {212, 1, 0, 0, 2}, {213, 0, 1, 0, 2},
      {214, 0, 2, 0, 1}, {215, 2, 2, 1, 1}, {216, 1, 1, 2, 2}, {217, 1, 0, 1, 0}, {218, 0, 1, 0, 1},
  };
  for (const Arms& box : boxes) {
    SCOPED_TRACE("code " + std::to_string(box.code));
    EXPECT_EQ(Edge(box.code, false, 0), vertical[box.up]);
    EXPECT_EQ(Edge(box.code, false, 13), vertical[box.down]);
    EXPECT_EQ(Edge(box.code, true, 0), horizontal[box.left]);
    EXPECT_EQ(Edge(box.code, true, 7), horizontal[box.right]);
  }
}

}  // namespace
