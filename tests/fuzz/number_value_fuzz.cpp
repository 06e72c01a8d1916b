// Fuzz target: reading numbers, the way NumberValue and a typed number line read them.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "console/number_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double value = NumberValue(text);
  if (std::isnan(value)) std::abort();
  float number = 12345;
  switch (ConvertNumberLine(text, number)) {
    case LineConversion::Ok:
      // A line that converts holds nothing but its number, so both readings agree.
      if (!std::isfinite(number)) std::abort();
      if (std::fabs(number - value) > 1e-6 * std::fabs(value) + 1e-38 &&
          static_cast<float>(value) != number)
        std::abort();
      break;
    case LineConversion::Overflow:
      if (std::fabs(value) < std::numeric_limits<float>::max()) std::abort();
      if (number != 12345) std::abort();
      break;
    case LineConversion::Failed:
      if (number != 12345) std::abort();
      break;
  }
  return 0;
}
