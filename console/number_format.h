// The print format of numbers: a sign position, at most seven significant digits, fixed or
// exponent form.
#pragma once

#include <string>

// The number's text without the trailing blank of the print format.
std::string FormatSingle(float value);
std::string FormatInteger(long value);
