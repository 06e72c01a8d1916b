// Fuzz target: the print format of numbers, read back as a typed line would be.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/number_reading.h"
#include "console/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size != sizeof(float)) return -1;
  float value = 0;
  std::memcpy(&value, data, sizeof value);
  const std::string text = NumberText(value);
  if (text.empty() || (text[0] != ' ' && text[0] != '-') || text.size() > 14) std::abort();
  if (!std::isfinite(value)) return 0;
  // Seven significant digits, rounded half up: within half a unit of the seventh.
  float read = 0;
  if (ConvertNumberLine(text, read) != LineConversion::Ok) std::abort();
  const double back = NumberValue(text);
  if (std::fabs(back - static_cast<double>(value)) > 5.0001e-7 * std::fabs(value)) std::abort();
  if ((value < 0) != (text[0] == '-') && value != 0) std::abort();
  return 0;
}
