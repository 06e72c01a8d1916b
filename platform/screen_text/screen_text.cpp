// Screen rows as words: the dump for the page's tests and the sentences of its live region.
#include "platform/screen_text/screen_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace {

// A sighted pupil sees the digits fill in from the right; a pupil who listens is told, once.
constexpr std::string_view kColumnEntrySaid =
    "Type the answer from the right: units first, then tens, then hundreds; Enter ends an "
    "answer of fewer than three digits.";

// Shades, frames and blocks (code page 437 codes 176 to 223) and the blank glyphs draw, not say.
bool IsDrawing(std::uint8_t code) {
  return code == 0 || code == 255 || (code >= 176 && code <= 223);
}

// A word of a row and the columns it stands in.
struct Span {
  std::string text;  // UTF-8
  int first = 0;
  int last = 0;
};

// The words of a row with frames, shades and blocks taken for blanks.
std::vector<Span> RowSpans(const ScreenState& screen, int row) {
  std::vector<Span> spans;
  std::string codes;
  for (int column = 1; column <= kColumns + 1; ++column) {
    const std::uint8_t glyph = column <= kColumns ? screen.At(row, column).glyph : ' ';
    if (glyph != ' ' && !IsDrawing(glyph)) {
      codes += static_cast<char>(glyph);
    } else if (!codes.empty()) {
      const int first = column - static_cast<int>(codes.size());
      spans.push_back({Cp437ToUtf8(codes), first, column - 1});
      codes.clear();
    }
  }
  return spans;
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

// Key hints said as the keys' names: "<Y>es" as "Y for yes", "<1> Sound ON" as "1 for Sound ON",
// "<Enter/Return>" and "[Y/N]" as "Enter or Return" and "Y or N"; a closing run of dots as one.
std::string KeysNamed(std::string_view line) {
  std::string said;
  std::size_t at = 0;
  while (at < line.size()) {
    const char close = line[at] == '<' ? '>' : line[at] == '[' ? ']' : '\0';
    const std::size_t end = close ? line.find(close, at + 1) : std::string_view::npos;
    const std::string_view key =
        end == std::string_view::npos ? std::string_view() : line.substr(at + 1, end - at - 1);
    if (key.empty() || key.find(' ') != std::string_view::npos) {
      said += line[at++];
      continue;
    }
    at = end + 1;
    if (const std::size_t slash = key.find('/'); slash != std::string_view::npos) {
      said += std::string(key.substr(0, slash)) + " or " + std::string(key.substr(slash + 1));
      continue;
    }
    // The key is the first letter of the word it stands in, or names the words after it.
    std::size_t tail = at;
    while (tail < line.size() && std::isalpha(static_cast<unsigned char>(line[tail]))) ++tail;
    said += std::string(key) + " for";
    if (tail > at) {
      said += ' ';
      for (const char c : std::string(key) + std::string(line.substr(at, tail - at))) {
        said += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      at = tail;
    }
  }
  while (said.size() >= 2 && said.ends_with("..")) said.pop_back();
  return said;
}

// What the pupil typed into a row since it was last read: the words added after it, or the
// whole row where it was blank or is no longer what it was.
std::string TypedInto(const std::string& before, const std::string& now) {
  if (!before.empty() && now.starts_with(before + " ")) return now.substr(before.size() + 1);
  return now;
}

// Words of a row that stand one blank apart, taken together: a heading or a cell of a table.
std::vector<Span> Phrases(const std::vector<Span>& spans) {
  std::vector<Span> phrases;
  for (const Span& span : spans) {
    if (!phrases.empty() && span.first == phrases.back().last + 2) {
      phrases.back().text += " " + span.text;
      phrases.back().last = span.last;
    } else {
      phrases.push_back(span);
    }
  }
  return phrases;
}

// A row as it is said: letters spaced out for show ("P I L A  T R E V O K", "P i l a T r e v o k")
// as the words they spell, and key hints by the keys' names.
std::string SaidRow(const ScreenState& screen, int row) {
  std::vector<std::string> said;
  for (const Span& phrase : Phrases(RowSpans(screen, row))) {
    std::vector<std::string> words = Words(phrase.text);
    std::erase_if(words, [](const std::string& word) { return IsArrowheads(word); });
    const bool spaced =
        words.size() >= 3 && std::all_of(words.begin(), words.end(), [](const auto& w) {
          return w.size() == 1 && std::isalpha(static_cast<unsigned char>(w[0]));
        });
    if (!spaced) {
      said.insert(said.end(), words.begin(), words.end());
      continue;
    }
    // A capital after a small letter starts the next word.
    std::string word;
    for (const std::string& letter : words) {
      if (!word.empty() && std::islower(static_cast<unsigned char>(word.back())) &&
          std::isupper(static_cast<unsigned char>(letter[0]))) {
        said.push_back(std::move(word));
        word.clear();
      }
      word += letter;
    }
    said.push_back(std::move(word));
  }
  return KeysNamed(Joined(said));
}

bool IsCount(std::string_view word) {
  return !word.empty() && word.find_first_not_of("0123456789") == std::string_view::npos;
}

// The results table: its headings said once, then a sentence a drill naming each count with the
// column it stands in. A count stands under the heading whose last letter it ends under, and a
// blank cell is a count of 0.
struct Table {
  int first = 0;  // rows, 0-based
  int last = 0;
  std::vector<std::string> said;
};

std::optional<Table> ResultsTable(const ScreenState& screen,
                                  const std::array<std::string, kRows>& rows) {
  static constexpr std::string_view kHeadings[] = {"PROBLEM CORRECT ANSWERS WRONG", "TYPE ANSWERS",
                                                   "1st TRY 2nd TRY 3rd TRY"};
  int top = 0;
  while (top + 3 <= kRows && !(rows[top] == kHeadings[0] && rows[top + 1] == kHeadings[1] &&
                               rows[top + 2] == kHeadings[2])) {
    ++top;
  }
  if (top + 3 > kRows) return std::nullopt;
  const std::vector<Span> groups = Phrases(RowSpans(screen, top + 1));
  const std::vector<Span> below = Phrases(RowSpans(screen, top + 2));
  const std::vector<Span> tries = Phrases(RowSpans(screen, top + 3));
  if (groups.size() != 3 || below.size() != 2 || tries.size() != 3) return std::nullopt;
  struct Column {
    std::string name;
    int last;
  };
  std::vector<Column> columns;
  for (const Span& column : tries) columns.push_back({column.text, column.last});
  columns.push_back({groups[2].text + " " + below[1].text, below[1].last});

  Table table{.first = top, .last = top + 2, .said = {}};
  table.said.push_back(groups[0].text + " " + below[0].text + "; " + groups[1].text + ": " +
                       tries[0].text + ", " + tries[1].text + ", " + tries[2].text + "; " +
                       columns.back().name + ".");
  for (int i = top + 3; i < kRows; ++i) {
    const std::vector<Span> spans = Phrases(RowSpans(screen, i + 1));
    if (spans.empty()) continue;  // a rule between the drills
    // A drill's name stands in the first column, left of the counts.
    const bool drill = HasLetter(spans[0].text) && spans[0].last < tries[0].first &&
                       std::all_of(spans.begin() + 1, spans.end(),
                                   [](const Span& span) { return IsCount(span.text); });
    if (!drill) break;
    std::vector<std::string> counts(columns.size(), "0");
    for (std::size_t k = 1; k < spans.size(); ++k) {
      std::size_t nearest = 0;
      for (std::size_t c = 1; c < columns.size(); ++c) {
        if (std::abs(columns[c].last - spans[k].last) <
            std::abs(columns[nearest].last - spans[k].last)) {
          nearest = c;
        }
      }
      counts[nearest] = spans[k].text;
    }
    std::string line = spans[0].text + ":";
    for (std::size_t c = 0; c < columns.size(); ++c) {
      line += std::string(c == 0 ? " " : ", ") + columns[c].name + " " + counts[c];
    }
    table.said.push_back(line + ".");
    table.last = i;
  }
  return table;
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
  std::vector<std::string> words;
  for (Span& span : RowSpans(screen, row)) {
    if (!IsArrowheads(span.text)) words.push_back(std::move(span.text));
  }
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
  std::vector<std::string> said;
  if (!typing) {
    // A screen cleared and drawn again (a problem's next try) is read again whole. Otherwise
    // what was typed and still stands is said first with the rows it comes before: the pupil's
    // answer before its verdict.
    std::vector<int> typed;
    if (words_taken_away) {
      changed.clear();
      for (int i = 0; i < kRows; ++i) {
        if (!rows[i].empty()) changed.push_back(i);
      }
    } else {
      for (int i = 0; i < kRows; ++i) {
        if (rows[i] == rows_[i] && rows[i] != read_[i]) typed.push_back(i);
      }
    }
    std::vector<int> order = changed;
    order.insert(order.end(), typed.begin(), typed.end());
    std::sort(order.begin(), order.end());
    const std::optional<Table> table = ResultsTable(screen, rows);
    for (std::size_t at = 0; at < order.size(); ++at) {
      const int i = order[at];
      const std::string& next = i + 1 < kRows ? rows[i + 1] : std::string();
      if (std::find(typed.begin(), typed.end(), i) != typed.end()) {
        said.push_back(TypedInto(read_[i], rows[i]));
      } else if (table && i >= table->first && i <= table->last) {
        said.insert(said.end(), table->said.begin(), table->said.end());
        while (at + 1 < order.size() && order[at + 1] <= table->last) ++at;
      } else if (const std::optional<std::string> problem = ProblemSentence(rows[i], next)) {
        said.push_back(*problem);
        // Division's answers are always typed lines; the others go by columns when so set.
        if (!told_column_entry_ && column_answers_ &&
            problem->find(" divided by ") == std::string::npos) {
          said.emplace_back(kColumnEntrySaid);
          told_column_entry_ = true;
        }
        // The operand row below belongs to the sentence.
        if (at + 1 < order.size() && order[at + 1] == i + 1 && Words(rows[i]).size() == 3) ++at;
      } else if (!rows[i].empty() && !IsRule(rows[i])) {
        said.push_back(SaidRow(screen, i + 1));
      }
    }
    read_ = rows;
  }
  const std::string light_bar = LightBar(screen);
  if (!light_bar.empty() && light_bar != light_bar_)
    said.push_back("Light bar on " + light_bar + ".");
  rows_ = rows;
  light_bar_ = light_bar;
  return said;
}
