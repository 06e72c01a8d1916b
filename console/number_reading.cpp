// Reading numbers from text: the number at the start of a text, and the conversion of a whole
// typed line to a number or a text.
#include "console/number_reading.h"

#include <cctype>
#include <limits>
#include <vector>

#include "console/decimal_text.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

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

double NumberValue(std::string_view text) {
  const NumberReading reading = NumberReader(text).Read();
  double value = 0;
  if (!ValueOf(reading, value)) {
    value = reading.negative ? -std::numeric_limits<double>::infinity()
                             : std::numeric_limits<double>::infinity();
  }
  return value + 0.0;
}
