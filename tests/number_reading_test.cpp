// Reading numbers from text: a typed line converted to a number or a text, and NumberValue.
#include "console/number_reading.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Rows that expect Failed or Overflow leave the value at 0, and the loop never compares it for
// them.
struct NumberCase {
  const char* line;
  LineConversion result;
  float value = 0;
};

// Blanks are dropped even between digits, so "7 5" reads as 75, and an exponent letter with no
// digits adds nothing, so "1E" is 1. A character that cannot belong to the number fails the whole
// line.
TEST(ConvertNumberLineTest, Cases) {
  using C = LineConversion;
  const std::vector<NumberCase> cases = {
      {"", C::Ok, 0},
      {"   ", C::Ok, 0},
      {" 7 ", C::Ok, 7},
      {"7.", C::Ok, 7},
      {"-0", C::Ok, 0},
      {"+5", C::Ok, 5},
      {"1E3", C::Ok, 1000},
      {"1e3", C::Ok, 1000},
      {"1D2", C::Ok, 100},
      {"1d2", C::Ok, 100},
      {"2.5E-1", C::Ok, 0.25f},
      {"1E+2", C::Ok, 100},
      {"1E", C::Ok, 1},
      {"7 5", C::Ok, 75},
      {"- 3 . 5", C::Ok, -3.5f},
      {"1 E 3", C::Ok, 1000},
      {"\t12\t", C::Ok, 12},
      {".5", C::Ok, 0.5f},
      {"0.1", C::Ok, 0.1f},
      {"-", C::Ok, 0},
      {"+", C::Ok, 0},
      {".", C::Ok, 0},
      {"-.", C::Ok, 0},
      {"&H1F", C::Ok, 31},
      {"&h1f", C::Ok, 31},
      {"&HFFFF", C::Ok, 65535},
      {"&O17", C::Ok, 15},
      {"&o17", C::Ok, 15},
      {"&17", C::Ok, 15},
      {"&777", C::Ok, 511},
      {"&H", C::Ok, 0},
      {"&", C::Ok, 0},
      {"1.5!", C::Ok, 1.5f},
      {"7#", C::Ok, 7},
      {"7%", C::Ok, 7},
      {"7&", C::Ok, 7},
      {"&H1F%", C::Ok, 31},
      {"16777217", C::Ok, 16777216},  // halfway: to the even neighbour
      {"16777219", C::Ok, 16777220},
      {"3.4028235E38", C::Ok, FLT_MAX},  // rounds down to the largest single
      {"1E-50", C::Ok, 0},               // too small: zero
      {"12abc", C::Failed},
      {"abc", C::Failed},
      {"3,4", C::Failed},
      {"1.2.3", C::Failed},
      {"E5", C::Failed},
      {"7!!", C::Failed},
      {"&8", C::Failed},
      {"&HG", C::Failed},
      {"1E39", C::Overflow},
      {"-1E39", C::Overflow},
      {"3.4028236E38", C::Overflow},  // past half an ulp beyond the largest single
      {"1E999999999999", C::Overflow},
      {"&H1"
       "0000000000"
       "0000000000"
       "0000000000"
       "0000000000",
       C::Overflow},  // 16^40
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(std::string("line \"") + c.line + "\"");
    // No row expects -99, so a value that was never stored cannot pass for a converted one.
    float value = -99;
    EXPECT_EQ(ConvertNumberLine(c.line, value), c.result);
    if (c.result == C::Ok) {
      // The comparison is exact: "0.1" has to give the very single that 0.1f is, not one close to
      // it.
      EXPECT_EQ(value, c.value);
      // Negative zero compares equal to 0, so the check above would let it through; the sign bit
      // tells them apart for "-0", "-" and "-.".
      EXPECT_FALSE(value == 0 && std::signbit(value)) << "zero has no sign";
    } else {
      EXPECT_EQ(value, -99) << "the value changes only when the line converts";
    }
  }
}

struct TextCase {
  const char* line;
  bool converts;
  const char* text = "";
};

// A comma refuses the line unless it stands inside quotes. Blanks around the text go, those inside
// quotes stay, and only blanks may follow the closing quote. A quote that is not the first
// character is plain text.
TEST(ConvertTextLineTest, Cases) {
  const std::vector<TextCase> cases = {
      {"", true, ""},
      {"   ", true, ""},
      {"Y", true, "Y"},
      {"y", true, "y"},
      {"  yes  ", true, "yes"},
      {"two words", true, "two words"},
      {"yes, please", false},
      {"a,", false},
      {",", false},
      {"\"a,b\"", true, "a,b"},
      {"  \"  a,b \"  ", true, "  a,b "},
      {"\"open", true, "open"},
      {"\"a\"b", false},
      {"\"a\",b", false},
      {"say \"hi\"", true, "say \"hi\""},
      {"12abc", true, "12abc"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(std::string("line [") + c.line + "]");
    std::string text = "unchanged";
    EXPECT_EQ(ConvertTextLine(c.line, text), c.converts);
    // A refused line must leave the caller's string as it was.
    EXPECT_EQ(text, c.converts ? c.text : "unchanged");
  }
}

// Unlike ConvertNumberLine, the reading stops at the first character that does not fit and keeps
// what came before: "3,4" gives 3 here but fails there.
TEST(NumberValueTest, Cases) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"12abc", 12}, {"abc", 0},     {"1 2", 12},    {" -3.5", -3.5}, {"", 0},       {"-", 0},
      {"3,4", 3},    {"1.5.5", 1.5}, {"1E3x", 1000}, {"2d-1", 0.2},   {"&H1F", 31},  {"&O17z", 15},
      {"7%8", 7},    {"0.1", 0.1},   {"-0", 0},      {"  42  ", 42},  {"1E-400", 0}, {"\t9", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    const double value = NumberValue(c.text);
    EXPECT_EQ(value, c.value);
    EXPECT_FALSE(std::signbit(value) && value == 0);
  }
  // The result is a bare double with no status beside it, so overflow shows as an infinity
  // carrying the number's sign.
  EXPECT_EQ(NumberValue("1E400"), HUGE_VAL);
  EXPECT_EQ(NumberValue("-1E400"), -HUGE_VAL);
  // Double precision: more digits than a single holds.
  EXPECT_EQ(NumberValue("16777217"), 16777217.0);
}

}  // namespace
