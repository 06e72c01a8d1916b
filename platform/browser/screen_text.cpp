// Screen rows as words: the dump for the page's tests and the sentences of its live region.
#include "platform/browser/screen_text.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace {

// Shades, frames and blocks (code page 437 codes 176 to 223) and the blank glyphs draw, not say.
bool IsDrawing(std::uint8_t code) {
  return code == 0 || code == 255 || (code >= 176 && code <= 223);
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(' ', at)) != std::string_view::npos) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    words.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

bool IsArrowheads(std::string_view word) {
  return word.size() >= 2 && (word.find_first_not_of('>') == std::string_view::npos ||
                              word.find_first_not_of('<') == std::string_view::npos);
}

bool IsRule(std::string_view words) {
  return !words.empty() && words.find_first_not_of("-=_") == std::string_view::npos;
}

bool HasLetter(std::string_view text) {
  for (const char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  }
  return false;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& word : words) out += (out.empty() ? "" : " ") + word;
  return out;
}

// "What is 23" over "+ 45" (or "What is 60 ÷ 3=" on one row) as "What is 23 plus 45?".
std::optional<std::string> ProblemSentence(const std::string& row, const std::string& next) {
  std::vector<std::string> words = Words(row);
  if (words.size() < 3 || words[0] != "What" || words[1] != "is") return std::nullopt;
  const std::vector<std::string> below = Words(next);
  if (words.size() == 3 && below.size() == 2) {
    words.insert(words.end(), below.begin(), below.end());
  }
  if (!words.empty() && words.back().size() > 1 && words.back().back() == '=') {
    words.back().pop_back();
  } else if (!words.empty() && words.back() == "=") {
    words.pop_back();
  }
  if (words.size() != 5) return std::nullopt;
  static constexpr std::pair<std::string_view, std::string_view> kSigns[] = {
      {"+", "plus"}, {"-", "minus"}, {"x", "times"}, {"\u00f7", "divided by"}};
  for (const auto& [sign, said] : kSigns) {
    if (words[3] == sign)
      return "What is " + words[2] + " " + std::string(said) + " " + words[4] + "?";
  }
  return std::nullopt;
}

// The words under the light bar: the first row with a run of cells on the light grey background
// that holds a letter. Only the text screen has one.
std::string LightBar(const ScreenState& screen) {
  if (screen.mode != ScreenMode::Text) return {};
  for (int row = 1; row <= kRows; ++row) {
    std::string codes;
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = screen.At(row, column);
      if (((cell.attribute >> 4) & 7) == 7) codes += char(IsDrawing(cell.glyph) ? ' ' : cell.glyph);
    }
    const std::string words = Joined(Words(Cp437ToUtf8(codes)));
    if (HasLetter(words)) return words;
  }
  return {};
}

// Characters, and the keys that move in a typed line or take from it; Enter is not one.
bool EditsALine(std::string_view key) {
  if (key.size() == 1) {
    const auto code = static_cast<unsigned char>(key[0]);
    return code >= 32 || code == '\b' || code == '\t' || code == 27;
  }
  if (key.size() != 2 || key[0] != '\0') return false;
  static constexpr PcKey kEditing[] = {PcKey::Left, PcKey::Right,  PcKey::Home,
                                       PcKey::End,  PcKey::Insert, PcKey::Delete};
  for (const PcKey editing : kEditing) {
    for (const bool ctrl : {false, true}) {
      if (key == PcKeyTextFor(editing, {.ctrl = ctrl})) return true;
    }
  }
  return false;
}

}  // namespace

std::string ScreenText(const ScreenState& screen) {
  std::string text;
  for (int row = 1; row <= kRows; ++row) {
    std::string codes;
    for (int column = 1; column <= kColumns; ++column) {
      codes += static_cast<char>(screen.At(row, column).glyph);
    }
    text += Cp437ToUtf8(codes) + "\n";
  }
  return text;
}

std::string RowWords(const ScreenState& screen, int row) {
  std::string codes;
  for (int column = 1; column <= kColumns; ++column) {
    const std::uint8_t glyph = screen.At(row, column).glyph;
    codes += static_cast<char>(IsDrawing(glyph) ? ' ' : glyph);
  }
  std::vector<std::string> words = Words(Cp437ToUtf8(codes));
  std::erase_if(words, [](const std::string& word) { return IsArrowheads(word); });
  return Joined(words);
}

void ScreenSpeech::Typed(std::string_view key) {
  any_key_ = true;
  only_editing_keys_ = only_editing_keys_ && EditsALine(key);
}

std::vector<std::string> ScreenSpeech::Follow(const ScreenState& screen) {
  std::array<std::string, kRows> rows;
  std::vector<int> changed;
  bool words_taken_away = false;
  for (int i = 0; i < kRows; ++i) {
    rows[i] = RowWords(screen, i + 1);
    if (rows[i] != rows_[i]) changed.push_back(i);
    words_taken_away |= rows[i].empty() && !rows_[i].empty();
  }
  // Keys that edit a line change the typed row alone: the pupil knows what was typed.
  const bool typing = any_key_ && only_editing_keys_ && changed.size() <= 1;
  any_key_ = false;
  only_editing_keys_ = true;
  // A screen cleared and drawn again (a problem's next try) is read again whole.
  if (words_taken_away && !typing) {
    changed.clear();
    for (int i = 0; i < kRows; ++i) {
      if (!rows[i].empty()) changed.push_back(i);
    }
  }
  std::vector<std::string> said;
  if (!typing) {
    for (std::size_t at = 0; at < changed.size(); ++at) {
      const int i = changed[at];
      const std::string& next = i + 1 < kRows ? rows[i + 1] : std::string();
      if (const std::optional<std::string> problem = ProblemSentence(rows[i], next)) {
        said.push_back(*problem);
        // The operand row below belongs to the sentence.
        if (at + 1 < changed.size() && changed[at + 1] == i + 1 && Words(rows[i]).size() == 3) ++at;
      } else if (!rows[i].empty() && !IsRule(rows[i])) {
        said.push_back(rows[i]);
      }
    }
  }
  const std::string light_bar = LightBar(screen);
  if (!light_bar.empty() && light_bar != light_bar_)
    said.push_back("Light bar on " + light_bar + ".");
  rows_ = rows;
  light_bar_ = light_bar;
  return said;
}
