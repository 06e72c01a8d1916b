// Keys from ncurses as PC keys, and the glyphs sent for each code.
#include "platform/terminal/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/pc_keys.h"
#include "platform/terminal/terminal_glyphs.h"

namespace {

std::string Hex(const std::string& key) {
  std::string text;
  // The byte is unsigned so that "\x82" prints as 130 and not as a negative number.
  for (unsigned char byte : key) text += testing::PrintToString(int(byte)) + " ";
  return text;
}

TEST(TerminalKeys, FunctionKeyCodesBecomePcScanCodes) {
  // Made-up codes for keys without a KEY_ constant. They all differ, so two swapped fields would
  // show up as wrong scan codes below.
  ExtendedKeyCodes extended{600, 601, 602, 603};
  struct Case {
    int code;
    std::string key;
  };
  // The function keys run in step with their scan codes, 58 plus the number: F1 gives 59, F5 gives
  // 63 and F10 gives 68. F20 lies outside that run and gives nothing, as do the mouse and resize
  // codes, which are events and not keys.
  const Case cases[] = {
      {KEY_UP, ExtendedKey(72)},
      {KEY_DOWN, ExtendedKey(80)},
      {KEY_LEFT, ExtendedKey(75)},
      {KEY_RIGHT, ExtendedKey(77)},
      {KEY_HOME, ExtendedKey(71)},
      {KEY_END, ExtendedKey(79)},
      {KEY_IC, ExtendedKey(82)},
      {KEY_DC, ExtendedKey(83)},
      {KEY_PPAGE, ExtendedKey(73)},
      {KEY_NPAGE, ExtendedKey(81)},
      {KEY_F(1), ExtendedKey(59)},
      {KEY_F(10), ExtendedKey(68)},
      {KEY_F(5), ExtendedKey(63)},
      {KEY_BACKSPACE, "\b"},
      {KEY_ENTER, "\r"},
      {600, ExtendedKey(115)},
      {601, ExtendedKey(116)},
      {602, ExtendedKey(117)},
      {603, ExtendedKey(119)},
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
  // The code -1 equals every unset field, so a bare comparison with the fields would take it for
  // one of those keys.
  EXPECT_EQ(PcKeyFromKeyCode(-1, none), "");
}

TEST(TerminalKeys, TypedCharactersBecomeCodePage437Codes) {
  struct Case {
    char32_t character;
    std::string key;
  };
  // On the PC a zero byte introduces an extended key, so character 0 has to arrive as extended
  // code 3. A glyph whose code doubles as a control code gives nothing: ⌂ is code 127 and must not
  // act as a deletion.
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
      {0x00, ExtendedKey(3)},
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

TEST(TerminalKeys, Utf8DecoderDropsEachInvalidByteAlone) {
  struct Case {
    const char* what;
    std::string bytes;
    std::u32string characters;
  };
  // Some literals are split because a hex escape swallows every hex digit after it: "\xFF"
  // followed directly by "BC" would be read as one escape. In the case of C3 C3 A9 the first lead
  // byte is dropped and the second starts afresh, giving é.
  const Case cases[] = {
      {"ASCII", "aZ7\r", U"aZ7\r"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x96\x93\xF0\x9F\x98\x80", U"é▓\U0001F600"},
      {"the smallest and largest of each length", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xF4\x8F\xBF\xBF",
       U"\u0080\u07FF\u0800\U0010FFFF"},
      {"Latin-1 letters", "\xE9t\xE9!", U"t!"},
      {"bytes that never begin a character",
       "\x80\xBF\xC0\xC1\xF5\xFF"
       "a",
       U"a"},
      {"an invalid byte between letters",
       "A\xFF"
       "BC",
       U"ABC"},
      {"a character cut short",
       "\xE2\x96"
       "A",
       U"A"},
      {"a lead byte cut short by another", "\xC3\xC3\xA9", U"é"},
      {"overlong forms",
       "\xC0\xAF\xE0\x9F\xBF\xF0\x8F\xBF\xBF"
       "x",
       U"x"},
      {"surrogates",
       "\xED\xA0\x80\xED\xBF\xBF"
       "y",
       U"y"},
      {"the last before the surrogates", "\xED\x9F\xBF", U"\uD7FF"},
      {"beyond U+10FFFF",
       "\xF4\x90\x80\x80"
       "z",
       U"z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new decoder for each case keeps a half character from leaking into the next one.
    Utf8Decoder decoder;
    std::u32string characters;
    for (unsigned char byte : c.bytes) {
      // Feed gives a character only with the byte that completes it. After E2 96, the 'A' drops
      // the two waiting bytes and is itself returned by the same call.
      if (std::optional<char32_t> character = decoder.Feed(byte)) characters += *character;
    }
    EXPECT_EQ(characters, c.characters);
  }
}

TEST(TerminalKeys, Utf8DecoderForgetsAHalfCharacterOnReset) {
  Utf8Decoder decoder;
  EXPECT_EQ(decoder.Feed(0xC3), std::nullopt);
  decoder.Reset();  // a function key came between the bytes
  // Without the reset this byte would complete C3 A9 and give é.
  EXPECT_EQ(decoder.Feed(0xA9), std::nullopt);
  EXPECT_EQ(decoder.Feed('q'), U'q');
}

TEST(TerminalGlyphs, AFontWithoutAGlyphGetsTheFirstStandInItHas) {
  // Debian's default console font has the single and double lines and the light shades but not
  // the dark shade.
  const std::set<char32_t> console_font = {U'░', U'▒', U'█', U'─', U'│', U'┌', U'═', U'╔', U'■'};
  const std::set<char32_t> ascii_only = {};
  const std::set<char32_t> single_lines = {U'─', U'│', U'┌', U'┐', U'└', U'┘', U'▓'};
  struct Case {
    char32_t glyph;
    const std::set<char32_t>* font;
    char32_t sent;
  };
  // The single-line font has ▓ but no ▒, so ▒ is sent as ▓; ╝ becomes ┘, while ╬ falls to '+'
  // because that font has no crossing.
  const Case cases[] = {
      {U'▓', &console_font, U'▒'}, {U'▓', &single_lines, U'▓'}, {U'▓', &ascii_only, U'#'},
      {U'▒', &console_font, U'▒'}, {U'▒', &single_lines, U'▓'}, {U'░', &ascii_only, U'#'},
      {U'█', &single_lines, U'▓'}, {U'▄', &console_font, U'█'}, {U'▄', &ascii_only, U'_'},
      {U'═', &console_font, U'═'}, {U'═', &single_lines, U'─'}, {U'═', &ascii_only, U'-'},
      {U'║', &single_lines, U'│'}, {U'║', &ascii_only, U'|'},   {U'╝', &single_lines, U'┘'},
      {U'╬', &single_lines, U'+'}, {U'╤', &single_lines, U'+'}, {U'┼', &ascii_only, U'+'},
      {U'►', &ascii_only, U'>'},   {U'■', &ascii_only, U'#'},   {U'a', &ascii_only, U'a'},
      {U'☺', &ascii_only, U'☺'},  // nothing stands in for it: the font's own replacement shows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "U+" << std::hex << std::uint32_t(c.glyph) << " in font of " << c.font->size());
    auto font_has = [&c](char32_t character) { return c.font->count(character) > 0; };
    EXPECT_EQ(std::uint32_t(GlyphFontCanShow(c.glyph, font_has)), std::uint32_t(c.sent));
  }
}

TEST(TerminalGlyphs, EveryStandInEndsInAscii) {
  const auto nothing = [](char32_t) { return false; };
  for (int code = 0; code < 256; ++code) {
    char32_t glyph = TerminalGlyph(std::uint8_t(code));
    char32_t sent = GlyphFontCanShow(glyph, nothing);
    // The glyph itself may come back only where nothing stands in for it, as with ☺. Any other
    // result beyond ASCII would be a glyph the font has just denied.
    EXPECT_TRUE(sent == glyph || sent < 0x80) << "code " << code;
  }
}

TEST(TerminalGlyphs, NoCodeIsSentAsAControlCharacter) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(testing::Message() << "code " << code);
    char32_t glyph = TerminalGlyph(std::uint8_t(code));
    EXPECT_GE(glyph, U' ');
    // This range holds DEL and the controls from 0x80 to 0x9F; the no-break space at 0xA0 is just
    // outside it.
    EXPECT_FALSE(glyph >= 0x7F && glyph < 0xA0);
    std::string utf8 = TerminalGlyphUtf8(std::uint8_t(code));
    ASSERT_FALSE(utf8.empty());
    for (unsigned char byte : utf8) {
      // Bytes from 0x80 to 0x9F are allowed here, since they occur inside UTF-8 sequences: ▓ is E2
      // 96 93.
      EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "byte " << int(byte);
    }
  }
}

TEST(TerminalGlyphs, GlyphsAreCodePage437AndOneCellWide) {
  // The presenter counts on one cell per glyph; the C.UTF-8 locale's widths are the ones glibc
  // terminals use.
  std::string previous = std::setlocale(LC_CTYPE, nullptr);
  // wcwidth follows LC_CTYPE, and in the plain C locale it would give -1 for the line and shade
  // glyphs.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(testing::Message() << "code " << code);
    char32_t glyph = TerminalGlyph(std::uint8_t(code));
    // A width of 0 or 2 would shift the rest of the row.
    EXPECT_EQ(wcwidth(wchar_t(glyph)), 1);
    // Code 0 is left out because it is sent as a space, which is checked below.
    if (code != 0) {
      EXPECT_EQ(glyph, Cp437ToUnicode(std::uint8_t(code)));
    }
  }
  // The locale belongs to the whole process, so later tests would otherwise run under this one.
  std::setlocale(LC_CTYPE, previous.c_str());
  // Literal results catch a mistake that both functions compared in the loop might share.
  EXPECT_EQ(TerminalGlyphUtf8(0), " ");
  EXPECT_EQ(TerminalGlyphUtf8(1), "☺");
  EXPECT_EQ(TerminalGlyphUtf8(13), "♪");
  EXPECT_EQ(TerminalGlyphUtf8(127), "⌂");
  EXPECT_EQ(TerminalGlyphUtf8(201), "╔");
  EXPECT_EQ(TerminalGlyphUtf8(246), "÷");
}

}  // namespace
