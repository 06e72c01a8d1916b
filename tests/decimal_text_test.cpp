// Both ways of rounding a number's digits give the same values, the same overflows and the same
// losses to zero: the web build reads numbers by strtof/strtod, this build by from_chars.
#include "console/decimal_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

struct Case {
  const char* digits;
  bool hexadecimal;
  long exponent;
};

// Halfway and near-halfway cases, the ends of both ranges, subnormals and hexadecimal digits.
constexpr Case kCases[] = {
    {"1", false, 0},
    {"12345", false, -2},
    {"1", false, -1},                        // 0.1, not exact in binary
    {"16777217", false, 0},                  // halfway between two floats: rounds to even
    {"16777219", false, 0},                  // halfway, rounds up to even
    {"1677721700000000000001", false, -14},  // just above halfway: rounds up
    {"9007199254740993", false, 0},          // halfway for double
    {"340282346638528859811704183484516925440", false, -1},  // float max
    {"34028236", false, 31},                                 // past float max
    {"17976931348623157", false, 292},                       // double max
    {"17976931348623159", false, 292},                       // past double max
    {"1", false, 39},
    {"1", false, 309},
    {"1", false, -38},      // near float min normal
    {"1", false, -45},      // float subnormal
    {"7", false, -46},      // rounds up to the least float subnormal
    {"1", false, -46},      // lost to zero as a float
    {"5", false, -324},     // the least double subnormal
    {"1", false, -400},     // lost to zero
    {"1", false, 1000000},  // the capped exponent
    {"ffffff", true, 0},
    {"1ffffff", true, 0},  // 25 bits: rounds
    {"1fffffffffffff", true, 0},
    {"3fffffffffffffff", true, 0},  // rounds up for double
    {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
     "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
     "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
     true, 0},  // past both maxima
};

std::string Name(const Case& c) {
  return std::string(c.hexadecimal ? "hex " : "") + c.digits + "e" + std::to_string(c.exponent);
}

template <typename T>
void ExpectSame() {
  for (const Case& c : kCases) {
    SCOPED_TRACE(Name(c) + (sizeof(T) == 4 ? " as float" : " as double"));
    T by_chars = -1, by_strtod = -1;
    const DecimalRead chars = ReadDigitsFromChars(c.digits, c.hexadecimal, c.exponent, by_chars);
    const DecimalRead strtod = ReadDigitsStrtod(c.digits, c.hexadecimal, c.exponent, by_strtod);
    EXPECT_EQ(chars, strtod);
    // Bit for bit: a value one step away is a different number to the pupil.
    EXPECT_EQ(std::memcmp(&by_chars, &by_strtod, sizeof(T)), 0) << by_chars << " " << by_strtod;
  }
}

TEST(DecimalTextTest, BothWaysAgreeForFloat) {
  ExpectSame<float>();
}
TEST(DecimalTextTest, BothWaysAgreeForDouble) {
  ExpectSame<double>();
}

TEST(DecimalTextTest, KnownValues) {
  float f = 0;
  EXPECT_EQ(ReadDigitsStrtod("16777217", false, 0, f), DecimalRead::Ok);
  EXPECT_EQ(f, 16777216.0f);
  EXPECT_EQ(ReadDigitsStrtod("34028236", false, 31, f), DecimalRead::TooLarge);
  EXPECT_EQ(ReadDigitsStrtod("1", false, -46, f), DecimalRead::TooSmall);
  EXPECT_EQ(f, 0.0f);
  EXPECT_EQ(ReadDigitsStrtod("1", false, -45, f), DecimalRead::Ok);
  EXPECT_EQ(f, std::numeric_limits<float>::denorm_min());
  double d = 0;
  EXPECT_EQ(ReadDigitsStrtod("1ffffff", true, 0, d), DecimalRead::Ok);
  EXPECT_EQ(d, 33554431.0);
}

}  // namespace
