// The monotonic clock from the standard library's steady clock.
#include "platform/clock/host_clocks.h"

#include <chrono>

TimePoint HostClockPlatform::Now() {
  return std::chrono::duration_cast<TimePoint>(std::chrono::steady_clock::now().time_since_epoch());
}
