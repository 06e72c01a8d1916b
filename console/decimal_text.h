// A number's digits and exponent turned into a float or double, rounded once to the nearest. Two
// ways: std::from_chars where the C++ library has it for floating point, and the C library's
// strtof/strtod (the C locale, correctly rounded in glibc and musl) where it has not.
#pragma once

#include <string_view>

enum class DecimalRead { Ok, TooLarge, TooSmall };

// `digits` are decimal (the value digits x 10^exponent) or hexadecimal (digits x 16^0, the
// point already dropped by the caller through the exponent), without sign or point.
#if !defined(PTREVOK_NUMBERS_BY_STRTOD)  // a C++ library without it has no such path
DecimalRead ReadDigitsFromChars(std::string_view digits, bool hexadecimal, long exponent,
                                float& value);
DecimalRead ReadDigitsFromChars(std::string_view digits, bool hexadecimal, long exponent,
                                double& value);
#endif
DecimalRead ReadDigitsStrtod(std::string_view digits, bool hexadecimal, long exponent,
                             float& value);
DecimalRead ReadDigitsStrtod(std::string_view digits, bool hexadecimal, long exponent,
                             double& value);

// The one the program uses on this build.
template <typename T>
DecimalRead ReadDigits(std::string_view digits, bool hexadecimal, long exponent, T& value) {
#if defined(PTREVOK_NUMBERS_BY_STRTOD)
  return ReadDigitsStrtod(digits, hexadecimal, exponent, value);
#else
  return ReadDigitsFromChars(digits, hexadecimal, exponent, value);
#endif
}
