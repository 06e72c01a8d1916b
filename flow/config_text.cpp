// Finding the first item of the configuration file.
#include "flow/config_text.h"

namespace {

// Decimal digits beyond these cannot change a double's rounding but through whether any of them
// is not zero: a value halfway between two doubles, or one of them, has at most 767 significant
// digits. Base-16 and base-8 numbers of more digits are beyond any double.
constexpr std::size_t kKeptDigits = 800;
constexpr std::size_t kKeptHexadecimalDigits = 300;
constexpr std::size_t kKeptOctalDigits = 400;
// Past this the exponent is not counted on: the same cap as the reader's.
constexpr long kExponentCap = 1'000'000;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsExponentMark(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',';
}

// Every character a number can be written with: digits, sign, point, exponent marks, the "&H"
// and "&O" prefixes with the hexadecimal digits, and the type marks.
bool MayBeInANumber(char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) return true;
  switch (c) {
    case '+':
    case '-':
    case '.':
    case '&':
    case 'H':
    case 'h':
    case 'O':
    case 'o':
    case '!':
    case '#':
    case '%':
      return true;
    default:
      return false;
  }
}

}  // namespace

void NumberShape::TakeDigit(char c, bool fraction) {
  if (digits_.empty() && c == '0') {
    if (fraction) ++fraction_digits_;
  } else if (digits_.size() < kKeptDigits) {
    digits_ += c;
    if (fraction) ++fraction_digits_;
  } else {
    dropped_non_zero_ |= c != '0';
    if (!fraction) ++dropped_whole_;
  }
}

void NumberShape::TakeBasedDigit(char c) {
  const std::size_t kept = part_ == Part::Hexadecimal ? kKeptHexadecimalDigits : kKeptOctalDigits;
  if ((!digits_.empty() || c != '0') && digits_.size() < kept) digits_ += c;
}

// The reader's steps, one character at a time.
void NumberShape::Take(char c) {
  switch (part_) {
    case Part::Start:
      TakeFirst(c);
      return;
    case Part::Based:
      if (c == 'H' || c == 'h') {
        part_ = Part::Hexadecimal;
      } else {
        part_ = Part::Octal;
        if (c != 'O' && c != 'o') TakeInBase(c);
      }
      return;
    case Part::Hexadecimal:
    case Part::Octal:
      TakeInBase(c);
      return;
    case Part::Whole:
    case Part::Fraction:
      if (IsDigit(c)) {
        TakeDigit(c, part_ == Part::Fraction);
      } else if (c == '.' && part_ == Part::Whole) {
        part_ = Part::Fraction;
      } else {
        part_ = IsExponentMark(c) ? Part::Mark : Part::Ended;
      }
      return;
    case Part::Mark:
    case Part::Sign:
    case Part::Exponent:
      TakeInExponent(c);
      return;
    case Part::Ended:
      return;
  }
}

void NumberShape::TakeFirst(char c) {
  if (c == '&') {
    based_ = true;
    part_ = Part::Based;
  } else if (c == '+' || c == '-') {
    negative_ = c == '-';
    part_ = Part::Whole;
  } else if (c == '.') {
    part_ = Part::Fraction;
  } else if (IsDigit(c)) {
    part_ = Part::Whole;
    TakeDigit(c, false);
  } else {
    part_ = Part::Ended;
  }
}

void NumberShape::TakeInBase(char c) {
  const bool hexadecimal = part_ == Part::Hexadecimal;
  const bool in_base = hexadecimal ? IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')
                                   : c >= '0' && c <= '7';
  if (in_base) {
    TakeBasedDigit(c);
  } else {
    hexadecimal_ = hexadecimal;
    part_ = Part::Ended;
  }
}

void NumberShape::TakeInExponent(char c) {
  if (part_ == Part::Mark && (c == '+' || c == '-')) {
    exponent_negative_ = c == '-';
    part_ = Part::Sign;
  } else if (!IsDigit(c)) {
    part_ = Part::Ended;
  } else {
    part_ = Part::Exponent;
    if (exponent_ < kExponentCap) exponent_ = exponent_ * 10 + (c - '0');
  }
}

std::string NumberShape::Text() const {
  if (based_) return (hexadecimal_ || part_ == Part::Hexadecimal ? "&H" : "&O") + digits_;
  if (digits_.empty()) return "0";
  // The dropped digits stand for a digit 1 after the kept ones where any of them is not zero:
  // the number then lies strictly between the same two neighbours as the item's.
  const long long exponent = (exponent_negative_ ? -exponent_ : exponent_) - fraction_digits_ +
                             dropped_whole_ - (dropped_non_zero_ ? 1 : 0);
  return (negative_ ? "-" : "") + digits_ + (dropped_non_zero_ ? "1" : "") + "E" +
         std::to_string(exponent);
}

void ConfigScanner::Take(std::string_view characters) {
  for (char c : characters) shape_.Take(c);
  if (item_.size() <= kItemKeptAsWritten) {
    item_.append(characters.substr(0, kItemKeptAsWritten + 1 - item_.size()));
  }
  // Past its length only the number counts, and once it has ended nothing more does.
  if (item_.size() > kItemKeptAsWritten && shape_.Ended()) settled_ = true;
}

std::string ConfigScanner::Item() const {
  return item_.size() <= kItemKeptAsWritten ? item_ : shape_.Text();
}

bool ConfigScanner::Feed(std::string_view bytes) {
  if (settled_) return true;
  if (!bytes.empty()) any_byte_ = true;
  std::size_t at = 0;
  if (item_.empty()) {
    // Blanks and line ends before the item are skipped, not kept, however many there are; a
    // comma there starts no item either, it is where an empty one ends.
    while (at < bytes.size() && bytes[at] != ',' && IsSeparator(bytes[at])) ++at;
    if (at < bytes.size() && bytes[at] == ',') {
      settled_ = true;
      return true;
    }
  }
  const std::size_t start = at;
  while (at < bytes.size() && !IsSeparator(bytes[at])) {
    if (!MayBeInANumber(bytes[at++])) {
      settled_ = true;
      break;
    }
  }
  Take(bytes.substr(start, at - start));
  if (at < bytes.size()) settled_ = true;
  return settled_;
}

ConfigContents ConfigScanner::Contents() const {
  if (!any_byte_) return ConfigContents::Empty;
  return item_.empty() && !settled_ ? ConfigContents::NoNumber : ConfigContents::Number;
}

ConfigContents ScanConfiguration(std::string_view bytes, std::string& item) {
  ConfigScanner scanner;
  scanner.Feed(bytes);
  item = scanner.Item();
  return scanner.Contents();
}
