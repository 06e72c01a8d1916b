// The keyboard: single keys from the key buffer, and typed lines with their editor and their
// conversion to a number or a text.
#include "console/keyboard.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "console/decimal_text.h"
#include "console/host.h"
#include "console/pc_keys.h"
#include "console/screen.h"

namespace {

constexpr std::size_t kMaxLineLength = 255;
constexpr std::size_t kTabStop = 8;
constexpr int kLastWindowRow = 24;  // rows 1-24 scroll, row 25 does not
// A break ends the run like a program stopped from the keyboard.
constexpr int kBreakExitStatus = 130;

void WriteChars(std::string_view text) {
  for (char c : text) PutChar(static_cast<std::uint8_t>(c));
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// ---------------------------------------------------------------------------------------------
// Reading a number from text.

// What the reader found, kept as digits so that rounding to single or double precision is done
// once and correctly by the standard library; and where the number ended.
struct NumberReading {
  bool negative = false;
  bool hexadecimal = false;  // `digits` are base-16 digits, otherwise decimal
  std::string digits;        // without leading zeros; empty for zero
  long exponent = 0;         // decimal: value = digits × 10^exponent
  std::size_t end = 0;       // index just past the last character of the number
};

// Reads the number at the start of a text, skipping blanks and tabs before and inside it, and
// stops at the first character that cannot continue the number.
class NumberReader {
 public:
  explicit NumberReader(std::string_view text) : text_(text) {}

  NumberReading Read() {
    NumberReading reading;
    end_ = 0;
    if (Peek() == '&') {
      Take();
      ReadBased(reading);
    } else {
      ReadDecimal(reading);
    }
    reading.end = end_;
    return reading;
  }

 private:
  // The next character that is not a blank or tab, or 0 at the end; its index stays in next_.
  char Peek() {
    next_ = end_;
    while (next_ < text_.size() && IsBlank(text_[next_])) ++next_;
    return next_ < text_.size() ? text_[next_] : '\0';
  }
  void Take() { end_ = next_ + 1; }

  void TakeTypeMark() {
    const char c = Peek();
    if (c == '!' || c == '#' || c == '%' || c == '&') Take();
  }

  void ReadDecimal(NumberReading& reading) {
    bool started = false;
    char c = Peek();
    if (c == '+' || c == '-') {
      reading.negative = c == '-';
      Take();
      started = true;
    }
    bool seen_point = false;
    long fraction_digits = 0;
    for (c = Peek();; c = Peek()) {
      if (c >= '0' && c <= '9') {
        if (!reading.digits.empty() || c != '0') reading.digits += c;
        if (seen_point) ++fraction_digits;
      } else if (c == '.' && !seen_point) {
        seen_point = true;
      } else {
        break;
      }
      Take();
      started = true;
    }
    if (!started) return;
    long exponent = 0;
    c = Peek();
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      Take();
      bool exponent_negative = false;
      c = Peek();
      if (c == '+' || c == '-') {
        exponent_negative = c == '-';
        Take();
      }
      // Far beyond any range; the cap only keeps the count from overflowing.
      constexpr long kExponentCap = 1'000'000;
      for (c = Peek(); c >= '0' && c <= '9'; c = Peek()) {
        if (exponent < kExponentCap) exponent = exponent * 10 + (c - '0');
        Take();
      }
      if (exponent_negative) exponent = -exponent;
    }
    reading.exponent = exponent - fraction_digits;
    TakeTypeMark();
  }

  // After "&": "&H" base 16, "&O" or a bare "&" base 8. Both become base-16 digits so that the
  // rounding to single or double precision is exact.
  void ReadBased(NumberReading& reading) {
    reading.hexadecimal = true;
    char c = Peek();
    if (c == 'H' || c == 'h') {
      Take();
      for (c = Peek(); std::isxdigit(static_cast<unsigned char>(c)); c = Peek()) {
        if (!reading.digits.empty() || c != '0') reading.digits += c;
        Take();
      }
    } else {
      if (c == 'O' || c == 'o') Take();
      std::vector<bool> bits;
      for (c = Peek(); c >= '0' && c <= '7'; c = Peek()) {
        const int digit = c - '0';
        for (int bit = 2; bit >= 0; --bit) {
          const bool set = (digit >> bit) & 1;
          if (!bits.empty() || set) bits.push_back(set);
        }
        Take();
      }
      static constexpr char kHexDigits[] = "0123456789abcdef";
      const std::size_t lead = (4 - bits.size() % 4) % 4;
      int nibble = 0;
      for (std::size_t i = 0; i < bits.size(); ++i) {
        nibble = nibble * 2 + bits[i];
        if ((i + lead) % 4 == 3) {
          reading.digits += kHexDigits[nibble];
          nibble = 0;
        }
      }
    }
    TakeTypeMark();
  }

  std::string_view text_;
  std::size_t end_ = 0;
  std::size_t next_ = 0;
};

// The value of a reading rounded to the nearest T; false when it is too large for T. A value
// too small for T becomes 0.
template <typename T>
bool ValueOf(const NumberReading& reading, T& value) {
  value = 0;
  if (reading.digits.empty()) return true;
  T magnitude = 0;
  switch (ReadDigits(reading.digits, reading.hexadecimal, reading.exponent, magnitude)) {
    case DecimalRead::TooLarge:
      return false;
    case DecimalRead::TooSmall:
      return true;  // a value too small for T becomes 0
    case DecimalRead::Ok:
      break;
  }
  value = reading.negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

LineConversion ConvertNumberLine(std::string_view line, float& value) {
  const NumberReading reading = NumberReader(line).Read();
  for (std::size_t i = reading.end; i < line.size(); ++i) {
    if (!IsBlank(line[i])) return LineConversion::Failed;
  }
  float result = 0;
  if (!ValueOf(reading, result)) return LineConversion::Overflow;
  value = result + 0.0f;  // "-0" reads as 0
  return LineConversion::Ok;
}

bool ConvertTextLine(std::string_view line, std::string& text) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  std::string_view found;
  std::size_t rest = 0;
  if (i < line.size() && line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    found = line.substr(i + 1, close == std::string_view::npos ? close : close - i - 1);
    rest = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    std::size_t stop = line.find(',', i);
    if (stop == std::string_view::npos) stop = line.size();
    rest = stop;
    while (stop > i && IsBlank(line[stop - 1])) --stop;
    found = line.substr(i, stop - i);
  }
  for (; rest < line.size(); ++rest) {
    if (!IsBlank(line[rest])) return false;
  }
  text = std::string(found);
  return true;
}

namespace {

// ---------------------------------------------------------------------------------------------
// The line editor.

bool IsWordCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

class LineEditor {
 public:
  // The line starts at the cursor; in the pending-wrap state that is column 1 of the next row.
  LineEditor() : start_offset_(CursorColumn() - 1), rows_{CursorRow()} {}

  // Edits until Enter and returns the line; the cursor is then hidden and on the row below the
  // one that held it.
  std::string Edit() {
    Show();
    for (;;) {
      const std::string key = WaitForKey();
      if (key.size() == 2 && key[0] == '\0') {
        Extended(static_cast<unsigned char>(key[1]));
      } else if (key.size() == 1) {
        const char c = key[0];
        if (c == kEnterCode) break;
        if (c == kCtrlCCode) Break();
        Character(c);
      }
      Show();
    }
    ShowCursor(false);
    NewLine();
    return line_;
  }

 private:
  void Character(char c) {
    switch (c) {
      case kBackspaceCode:
        if (pos_ > 0) {
          --pos_;
          line_.erase(pos_, 1);
        } else if (!line_.empty()) {
          line_.erase(0, 1);
        }
        return;
      case kTabCode:
        for (std::size_t n = kTabStop - pos_ % kTabStop; n > 0; --n) {
          if (!Type(' ')) return;
        }
        return;
      case kEscCode:
        line_.clear();
        pos_ = 0;
        insert_ = false;
        return;
      case kCtrlTCode:
        return;
      default:
        Type(c);
        return;
    }
  }

  // One typed character at the position; false (with a beep) when the line is full.
  bool Type(char c) {
    const bool lengthens = insert_ || pos_ == line_.size();
    if (lengthens && line_.size() >= kMaxLineLength) {
      CurrentPlatform().Beep();
      return false;
    }
    if (insert_) {
      line_.insert(pos_, 1, c);
    } else if (pos_ < line_.size()) {
      line_[pos_] = c;
    } else {
      line_ += c;
    }
    ++pos_;
    return true;
  }

  void Extended(unsigned char scan) {
    switch (scan) {
      case kLeftScan:
        if (pos_ > 0) --pos_;
        break;
      case kRightScan:
        if (pos_ < line_.size()) ++pos_;
        break;
      case kCtrlLeftScan:
        while (pos_ > 0 && !IsWordCharacter(line_[pos_ - 1])) --pos_;
        while (pos_ > 0 && IsWordCharacter(line_[pos_ - 1])) --pos_;
        break;
      case kCtrlRightScan:
        while (pos_ < line_.size() && IsWordCharacter(line_[pos_])) ++pos_;
        while (pos_ < line_.size() && !IsWordCharacter(line_[pos_])) ++pos_;
        break;
      case kHomeScan:
        pos_ = 0;
        break;
      case kEndScan:
        pos_ = line_.size();
        break;
      case kCtrlEndScan:
        line_.erase(pos_);
        break;
      case kDelScan:
        if (pos_ < line_.size()) line_.erase(pos_, 1);
        return;
      case kInsScan:
        insert_ = !insert_;
        return;
      default:  // arrows up and down and the keys without a use here
        return;
    }
    insert_ = false;
  }

  // Ctrl+C: the run ends after the pupil has seen the break.
  [[noreturn]] void Break() {
    ShowCursor(false);
    MoveToOffset(line_.size());
    WriteChars("*Break*");
    NewLine();
    WriteChars("Hit any key to return to system");
    WaitForKey();
    NewLine();
    RestoreConsole();
    throw ProgramEnd{kBreakExitStatus};
  }

  // Redraws the line (blanks where characters were removed) and puts the cursor at the
  // position.
  void Show() {
    const std::size_t cells = std::max(drawn_, line_.size());
    ClaimRowsFor(std::max(cells, pos_ + 1) - 1);
    for (std::size_t i = 0; i < cells; ++i) {
      const std::size_t offset = start_offset_ + i;
      const int row = rows_[offset / kColumns];
      if (row < 1) continue;  // scrolled off the top
      if (i == 0 || offset % kColumns == 0)
        MoveCursor(row, static_cast<int>(offset % kColumns) + 1);
      PutChar(i < line_.size() ? static_cast<std::uint8_t>(line_[i]) : ' ');
    }
    drawn_ = cells;
    MoveToOffset(pos_);
    ShowCursor(true, insert_);
  }

  // Puts the cursor on the cell of line index i, adding rows below as needed.
  void MoveToOffset(std::size_t i) {
    ClaimRowsFor(i);
    const std::size_t offset = start_offset_ + i;
    MoveCursor(rows_[offset / kColumns], static_cast<int>(offset % kColumns) + 1);
  }

  // Makes sure the screen has a row for line index i. A row past the bottom of the text window
  // scrolls it, exactly as a new line would.
  void ClaimRowsFor(std::size_t i) {
    const std::size_t needed = (start_offset_ + i) / kColumns + 1;
    while (rows_.size() < needed) {
      const int last = rows_.back();
      if (last < kLastWindowRow) {
        rows_.push_back(last + 1);
        continue;
      }
      MoveCursor(kLastWindowRow, 1);
      NewLine();
      for (int& row : rows_) {
        if (row >= 1 && row <= kLastWindowRow) --row;
      }
      rows_.push_back(kLastWindowRow);
    }
  }

  std::string line_;
  std::size_t pos_ = 0;
  bool insert_ = false;
  std::size_t start_offset_;  // column of the first cell, 0-based; 80 in the pending-wrap state
  std::vector<int> rows_;     // screen row of each row the line has used; 0 once scrolled off
  std::size_t drawn_ = 0;     // cells that have shown a character of this line
};

}  // namespace

std::string PollKey() {
  if (Keys().Empty()) WaitOnPlatform(TimePoint::min());
  if (Keys().Empty()) return {};
  return Keys().Pop();
}

std::string WaitForKey() {
  while (Keys().Empty()) WaitOnPlatform(kForever);
  return Keys().Pop();
}

TypedValue ReadTypedLine(std::string_view prompt, bool question_mark, InputKind kind) {
  for (;;) {
    WriteChars(prompt);
    if (question_mark) WriteChars("? ");
    const std::string line = LineEditor().Edit();
    TypedValue value;
    if (kind == InputKind::Number) {
      const LineConversion conversion = ConvertNumberLine(line, value.number);
      if (conversion == LineConversion::Ok) return value;
      if (conversion == LineConversion::Overflow) {
        NewLine();
        WriteChars("Overflow");
      }
    } else if (ConvertTextLine(line, value.text)) {
      return value;
    }
    NewLine();
    WriteChars("Redo from start");
    NewLine();
  }
}

double NumberValue(std::string_view text) {
  const NumberReading reading = NumberReader(text).Read();
  double value = 0;
  if (!ValueOf(reading, value)) {
    value = reading.negative ? -std::numeric_limits<double>::infinity()
                             : std::numeric_limits<double>::infinity();
  }
  return value + 0.0;
}
