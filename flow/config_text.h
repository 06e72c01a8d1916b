// The first item of the configuration file, found in its bytes as they are read, so that a file
// of any length is read only as far as that item needs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// An item of up to this many characters is kept as it is written; a longer one as its number.
inline constexpr std::size_t kItemKeptAsWritten = 256;

// Missing is start-up's own: no file of that name. The scanner tells the other three apart.
enum class ConfigContents { Missing, Empty, NoNumber, Number };

// The number at the start of an item, kept in a few characters however long the item is: what a
// reader of numbers takes from it (sign, digits, exponent), with the digits beyond those that can
// still change its rounding dropped and counted, and nothing after the number's end.
class NumberShape {
 public:
  void Take(char c);
  // Whether the number has ended, so that nothing after it counts.
  bool Ended() const { return part_ == Part::Ended; }
  // A text that NumberValue reads as the same number as the item.
  std::string Text() const;

 private:
  enum class Part {
    Start,
    Based,
    Hexadecimal,
    Octal,
    Whole,
    Fraction,
    Mark,
    Sign,
    Exponent,
    Ended
  };
  void TakeFirst(char c);
  void TakeInBase(char c);
  void TakeInExponent(char c);
  void TakeDigit(char c, bool fraction);
  void TakeBasedDigit(char c);

  Part part_ = Part::Start;
  bool negative_ = false;
  bool based_ = false;        // "&H" or "&O", whatever came after
  bool hexadecimal_ = false;  // "&H", once its digits have ended
  std::string digits_;        // the significant digits, no more than can change the rounding
  bool dropped_non_zero_ = false;
  long long dropped_whole_ = 0;    // digits dropped before the point
  long long fraction_digits_ = 0;  // digits after the point, but for those dropped
  bool exponent_negative_ = false;
  long exponent_ = 0;
};

class ConfigScanner {
 public:
  // Takes the next bytes of the file; true once the first item is settled and nothing after it
  // can change its value, so reading may stop.
  bool Feed(std::string_view bytes);
  // What the bytes fed so far hold; at the end of the file, what the file holds.
  ConfigContents Contents() const;
  // The first item, up to a blank, tab, comma or line end, or up to and with the first character
  // that no number can hold (the number has ended there, so the rest cannot count).
  // An item longer than a teacher writes comes as a text of the same number, in a few
  // characters, so that a file of any size is read in a few bytes of memory.
  std::string Item() const;

 private:
  void Take(std::string_view characters);

  bool any_byte_ = false;
  bool settled_ = false;
  std::string item_;  // as it stands, while it is short
  NumberShape shape_;
};

// The whole file at once.
ConfigContents ScanConfiguration(std::string_view bytes, std::string& item);
