// Code page 437 glyphs for the terminal.
#include "platform/terminal/terminal_glyphs.h"

#include <array>

#include "console/cp437.h"

namespace {

struct StandIns {
  char32_t glyph;
  std::array<char32_t, 3> instead;  // in order of preference; 0 ends the list early
};

// clang-format off
constexpr StandIns kStandIns[] = {
    {U'░', {U'▒', U'▓', U'#'}}, {U'▒', {U'░', U'▓', U'#'}}, {U'▓', {U'▒', U'█', U'#'}},
    {U'█', {U'▓', U'#'}},       {U'▄', {U'█', U'_'}},       {U'▀', {U'█', U'"'}},
    {U'▌', {U'█', U'|'}},       {U'▐', {U'█', U'|'}},       {U'■', {U'█', U'#'}},
    {U'─', {U'-'}},             {U'│', {U'|'}},
    {U'┌', {U'+'}}, {U'┐', {U'+'}}, {U'└', {U'+'}}, {U'┘', {U'+'}}, {U'├', {U'+'}},
    {U'┤', {U'+'}}, {U'┬', {U'+'}}, {U'┴', {U'+'}}, {U'┼', {U'+'}},
    {U'═', {U'─', U'-'}}, {U'║', {U'│', U'|'}},
    {U'╔', {U'┌', U'+'}}, {U'╗', {U'┐', U'+'}}, {U'╚', {U'└', U'+'}}, {U'╝', {U'┘', U'+'}},
    {U'╠', {U'├', U'+'}}, {U'╣', {U'┤', U'+'}}, {U'╦', {U'┬', U'+'}}, {U'╩', {U'┴', U'+'}},
    {U'╬', {U'┼', U'+'}},
    {U'╒', {U'┌', U'+'}}, {U'╓', {U'┌', U'+'}}, {U'╕', {U'┐', U'+'}}, {U'╖', {U'┐', U'+'}},
    {U'╘', {U'└', U'+'}}, {U'╙', {U'└', U'+'}}, {U'╛', {U'┘', U'+'}}, {U'╜', {U'┘', U'+'}},
    {U'╞', {U'├', U'+'}}, {U'╟', {U'├', U'+'}}, {U'╡', {U'┤', U'+'}}, {U'╢', {U'┤', U'+'}},
    {U'╤', {U'┬', U'+'}}, {U'╥', {U'┬', U'+'}}, {U'╧', {U'┴', U'+'}}, {U'╨', {U'┴', U'+'}},
    {U'╪', {U'┼', U'+'}}, {U'╫', {U'┼', U'+'}},
    {U'►', {U'▶', U'>'}}, {U'◄', {U'◀', U'<'}}, {U'▲', {U'^'}}, {U'▼', {U'v'}},
    {U'→', {U'>'}}, {U'←', {U'<'}}, {U'↑', {U'^'}}, {U'↓', {U'v'}},
    {U'•', {U'·', U'*'}}, {U'·', {U'.'}}, {U'∙', {U'·', U'.'}},
};
// clang-format on

}  // namespace

char32_t TerminalGlyph(std::uint8_t code) {
  char32_t glyph = Cp437ToUnicode(code);
  bool control = glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0);
  // Surrogates (U+D800 to U+DFFF) and values past U+10FFFF have no valid UTF-8 form.
  bool invalid = glyph > 0x10FFFF || (glyph >= 0xD800 && glyph < 0xE000);
  return control || invalid ? U' ' : glyph;
}

std::string TerminalGlyphUtf8(std::uint8_t code) {
  return Utf8FromUnicode(TerminalGlyph(code));
}

char32_t GlyphFontCanShow(char32_t glyph, const std::function<bool(char32_t)>& font_has) {
  // ASCII counts as present in every font, so font_has is not asked about it.
  if (glyph < 0x80 || font_has(glyph)) return glyph;
  for (const StandIns& entry : kStandIns) {
    if (entry.glyph != glyph) continue;
    for (char32_t instead : entry.instead) {
      if (instead == 0) break;
      if (instead < 0x80 || font_has(instead)) return instead;
    }
  }
  return glyph;
}
