// Keys from ncurses as PC keys, and the glyphs sent for each code.
#include "platform/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <string>

#include "console/cp437.h"
#include "platform/terminal_glyphs.h"

namespace {

std::string Extended(int scan) {
  return std::string(1, '\0') + char(scan);
}

std::string Hex(const std::string& key) {
  std::string text;
  for (unsigned char byte : key) text += testing::PrintToString(int(byte)) + " ";
  return text;
}

TEST(TerminalKeys, FunctionKeyCodesBecomePcScanCodes) {
  ExtendedKeyCodes extended{600, 601, 602, 603};
  struct Case {
    int code;
    std::string key;
  };
  const Case cases[] = {
      {KEY_UP, Extended(72)},
      {KEY_DOWN, Extended(80)},
      {KEY_LEFT, Extended(75)},
      {KEY_RIGHT, Extended(77)},
      {KEY_HOME, Extended(71)},
      {KEY_END, Extended(79)},
      {KEY_IC, Extended(82)},
      {KEY_DC, Extended(83)},
      {KEY_PPAGE, Extended(73)},
      {KEY_NPAGE, Extended(81)},
      {KEY_F(1), Extended(59)},
      {KEY_F(10), Extended(68)},
      {KEY_F(5), Extended(63)},
      {KEY_BACKSPACE, "\b"},
      {KEY_ENTER, "\r"},
      {600, Extended(115)},
      {601, Extended(116)},
      {602, Extended(117)},
      {603, Extended(119)},
      {KEY_F(20), ""},
      {KEY_MOUSE, ""},
      {KEY_RESIZE, ""},
      {-1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ncurses code " << c.code);
    EXPECT_EQ(Hex(PcKeyFromKeyCode(c.code, extended)), Hex(c.key));
  }
}

TEST(TerminalKeys, UnknownCtrlArrowsAreNotMistakenForOtherKeys) {
  ExtendedKeyCodes none;  // a terminal without the names: every code stays -1
  EXPECT_EQ(PcKeyFromKeyCode(600, none), "");
  EXPECT_EQ(PcKeyFromKeyCode(-1, none), "");
}

TEST(TerminalKeys, TypedCharactersBecomeCodePage437Codes) {
  struct Case {
    char32_t character;
    std::string key;
  };
  const Case cases[] = {
      {U'a', "a"},
      {U'Z', "Z"},
      {U'7', "7"},
      {U' ', " "},
      {U'-', "-"},
      {U'\r', "\r"},
      {U'\n', "\r"},
      {0x7F, "\b"},
      {0x08, "\b"},
      {U'\t', "\t"},
      {0x1B, "\x1b"},
      {0x03, "\x03"},  // Ctrl+C: the break
      {0x14, "\x14"},
      {0x00, Extended(3)},
      {U'é', "\x82"},
      {U'÷', "\xf6"},
      {U'▓', "\xb2"},
      {U'ß', "\xe1"},
      {0x00A0, "\xff"},
      {U'€', ""},
      {U'♪', ""},  // the glyph of code 13 is
                   // not Enter
      {U'⌂', ""},
      {0x0085, ""},
      {0x1F600, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << std::uint32_t(c.character));
    EXPECT_EQ(Hex(PcKeyFromCharacter(c.character)), Hex(c.key));
  }
}

TEST(TerminalGlyphs, NoCodeIsSentAsAControlCharacter) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(testing::Message() << "code " << code);
    char32_t glyph = TerminalGlyph(std::uint8_t(code));
    EXPECT_GE(glyph, U' ');
    EXPECT_FALSE(glyph >= 0x7F && glyph < 0xA0);
    std::string utf8 = TerminalGlyphUtf8(std::uint8_t(code));
    ASSERT_FALSE(utf8.empty());
    for (unsigned char byte : utf8) {
      EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "byte " << int(byte);
    }
  }
}

TEST(TerminalGlyphs, GlyphsAreCodePage437AndOneCellWide) {
  // The presenter counts on one cell per glyph; the C.UTF-8 locale's widths are the ones glibc
  // terminals use.
  std::string previous = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(testing::Message() << "code " << code);
    char32_t glyph = TerminalGlyph(std::uint8_t(code));
    EXPECT_EQ(wcwidth(wchar_t(glyph)), 1);
    if (code != 0) {
      EXPECT_EQ(glyph, Cp437ToUnicode(std::uint8_t(code)));
    }
  }
  std::setlocale(LC_CTYPE, previous.c_str());
  EXPECT_EQ(TerminalGlyphUtf8(0), " ");
  EXPECT_EQ(TerminalGlyphUtf8(1), "☺");
  EXPECT_EQ(TerminalGlyphUtf8(13), "♪");
  EXPECT_EQ(TerminalGlyphUtf8(127), "⌂");
  EXPECT_EQ(TerminalGlyphUtf8(201), "╔");
  EXPECT_EQ(TerminalGlyphUtf8(246), "÷");
}

}  // namespace
