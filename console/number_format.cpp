// The print format of numbers. Single-precision values are rounded to seven significant digits
// with a 5 in the eighth place rounding up (not printf's round-half-even), from the value's exact
// decimal expansion.
#include "console/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string ExponentText(int exponent) {
  // Built by appending: GCC 12 warns falsely (-Wrestrict) on a literal + string under -O2.
  std::string text(1, exponent < 0 ? '-' : '+');
  if (std::abs(exponent) < 10) text += '0';
  text += std::to_string(std::abs(exponent));
  return text;
}

}  // namespace

std::string FormatSingle(float value) {
  const std::string sign = value < 0 ? "-" : " ";
  const double magnitude = std::fabs(static_cast<double>(value));
  if (magnitude == 0) return sign + "0";
  if (!std::isfinite(magnitude)) return sign + "1.701412E+38";  // the largest the format shows

  // A float widened to double is exact; 60 digits after the point reach far enough that the
  // eighth significant digit is its true one.
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%.60e", magnitude);
  const std::string text(buffer);
  const std::size_t e_at = text.find('e');
  int decimal_exponent = std::atoi(text.c_str() + e_at + 1);
  std::string digits;
  for (std::size_t i = 0; i < e_at && digits.size() < 8; ++i) {
    if (text[i] != '.') digits += text[i];
  }

  long seven = std::stol(digits.substr(0, 7));
  if (digits[7] >= '5') ++seven;
  if (seven == 10000000) {
    seven = 1000000;
    ++decimal_exponent;
  }
  // |value| = seven x 10^(decimal_exponent - 6); drop trailing zeros into the exponent.
  int e = decimal_exponent - 6;
  while (seven % 10 == 0) {
    seven /= 10;
    ++e;
  }
  const std::string d = std::to_string(seven);
  const int n = static_cast<int>(d.size());

  std::string out = sign;
  if (std::abs(e) <= 7 && e + n <= 7) {
    const int before_point = e + n;
    if (before_point <= 0) {
      out += '.';
      out.append(std::size_t(-before_point), '0');
      out += d;
    } else if (before_point >= n) {
      out += d;
      out.append(std::size_t(before_point - n), '0');
    } else {
      out.append(d, 0, std::size_t(before_point));
      out += '.';
      out.append(d, std::size_t(before_point));
    }
  } else {
    out += d[0];
    if (n > 1) {
      out += '.';
      out.append(d, 1);
    }
    out += 'E';
    out += ExponentText(e + n - 1);
  }
  return out;
}

std::string FormatInteger(long value) {
  std::string out(1, value < 0 ? '-' : ' ');
  out += std::to_string(value < 0 ? -value : value);
  return out;
}
