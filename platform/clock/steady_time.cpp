// The monotonic clock from the standard library's steady clock.
#include "platform/clock/steady_time.h"

#include <chrono>

TimePoint SteadyNow() {
  return std::chrono::duration_cast<TimePoint>(std::chrono::steady_clock::now().time_since_epoch());
}
