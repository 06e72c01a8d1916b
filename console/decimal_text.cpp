// Both ways of rounding a number's digits; see decimal_text.h.
#include "console/decimal_text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace {

#if !defined(PTREVOK_NUMBERS_BY_STRTOD)
// Converts a digit string and exponent through either from_chars or strtof/strtod, with overloads
// at the end choosing float or double. Both routes report range failures through DecimalRead and
// leave the value at zero then. The strtod route is compiled in either way.
template <typename T>
DecimalRead FromChars(std::string_view digits, bool hexadecimal, long exponent, T& value) {
  value = 0;
  std::string text(digits);
  std::chars_format format = std::chars_format::hex;
  if (!hexadecimal) {
    // The scientific format demands an exponent, so one is added even when it is 0: "25" with -3
    // becomes "25e-3".
    text += 'e' + std::to_string(exponent);
    format = std::chars_format::scientific;
  }
  const std::errc error = std::from_chars(text.data(), text.data() + text.size(), value, format).ec;
  if (error == std::errc::result_out_of_range) {
    value = 0;
    // Past the largest value when the leading digit stands at 10^0 or above, else below the
    // smallest.
    const long leading = static_cast<long>(digits.size()) - 1 + (hexadecimal ? 0 : exponent);
    // The error code is the same at both ends, so the sign decides: "25" with exponent -60 gives 2
    // - 1 - 60 = -59, too small; with 40 it gives 41, too large.
    return leading < 0 ? DecimalRead::TooSmall : DecimalRead::TooLarge;
  }
  return DecimalRead::Ok;
}
#endif

template <typename T>
DecimalRead Strtod(std::string_view digits, bool hexadecimal, long exponent, T& value) {
  value = 0;
  // Unlike from_chars, strtod needs the 0x prefix to read hexadecimal; the exponent argument is
  // ignored there.
  const std::string text = hexadecimal ? "0x" + std::string(digits) + "p0"
                                       : std::string(digits) + 'e' + std::to_string(exponent);
  // A successful call does not clear errno, so an old ERANGE would pass for a failure of this one.
  errno = 0;
  if constexpr (sizeof(T) == sizeof(float)) {
    // Going through double would round twice.
    value = std::strtof(text.c_str(), nullptr);
  } else {
    value = std::strtod(text.c_str(), nullptr);
  }
  if (errno != ERANGE) return DecimalRead::Ok;
  if (std::isinf(value)) {
    value = 0;
    return DecimalRead::TooLarge;
  }
  // Underflow: from_chars keeps a subnormal result and reports only a loss to zero.
  return value == 0 ? DecimalRead::TooSmall : DecimalRead::Ok;
}

}  // namespace

#if !defined(PTREVOK_NUMBERS_BY_STRTOD)
DecimalRead ReadDigitsFromChars(std::string_view digits, bool hexadecimal, long exponent,
                                float& value) {
  return FromChars(digits, hexadecimal, exponent, value);
}
DecimalRead ReadDigitsFromChars(std::string_view digits, bool hexadecimal, long exponent,
                                double& value) {
  return FromChars(digits, hexadecimal, exponent, value);
}
#endif
DecimalRead ReadDigitsStrtod(std::string_view digits, bool hexadecimal, long exponent,
                             float& value) {
  return Strtod(digits, hexadecimal, exponent, value);
}
DecimalRead ReadDigitsStrtod(std::string_view digits, bool hexadecimal, long exponent,
                             double& value) {
  return Strtod(digits, hexadecimal, exponent, value);
}
