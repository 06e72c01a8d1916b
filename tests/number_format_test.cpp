// The print format of numbers over its examples and its hard cases.
#include "console/number_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(NumberFormatTest, SingleValues) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {5, " 5"},
      {-5, "-5"},
      {0, " 0"},
      {-0.0f, " 0"},  // negative zero has no minus sign
      {10, " 10"},
      {-3.25f, "-3.25"},
      {2.5f, " 2.5"},
      {0.1f, " .1"},
      {0.5f, " .5"},
      {0.05f, " .05"},
      {0.0001f, " .0001"},
      {1e-7f, " .0000001"},       // |e| = 7 is still fixed
      {0.00000012f, " 1.2E-07"},  // e = -8
      {1e-8f, " 1E-08"},
      {1000000, " 1000000"},
      {1234567, " 1234567"},  // seven digits fit
      {9999999, " 9999999"},
      {12345678, " 1.234568E+07"},  // eight digits do not
      {10000000, " 1E+07"},
      {16777216, " 1.677722E+07"},
      {9.99999975e-05f, " .0001"},  // rounding carries into a new digit ...
      {999999995904.0f, " 1E+12"},  // ... and into the exponent
      {12345675, " 1.234568E+07"},  // a 5 in the eighth place rounds up ...
      {12345665, " 1.234567E+07"},  // ... also where round-half-even would go down
      {-12345665, "-1.234567E+07"},
      {0.3f, " .3"},
      {1.1f, " 1.1"},
      {123.456f, " 123.456"},
      {1.0e38f, " 1E+38"},
      {std::numeric_limits<float>::max(), " 3.402823E+38"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
      {1.5e-45f, " 1.401298E-45"},
      {107, " 107"},
      {0.333333343f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatSingle(c.value), c.text) << "value " << c.value;
  }
}

TEST(NumberFormatTest, IntegerValues) {
  EXPECT_EQ(FormatInteger(0), " 0");
  EXPECT_EQ(FormatInteger(5), " 5");
  EXPECT_EQ(FormatInteger(1100), " 1100");
  EXPECT_EQ(FormatInteger(-62), "-62");
}

}  // namespace
