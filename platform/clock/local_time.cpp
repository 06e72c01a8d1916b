// The host's local time in hours, minutes, seconds and hundredths.
#include "platform/clock/local_time.h"

#include <algorithm>

WallTime LocalWallTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // The fraction comes from the same reading of the clock as the broken-down time; a second
  // reading could fall past a second's boundary and pair a new fraction with the old second.
  return WallTimeOf(local, now.time_since_epoch() % std::chrono::seconds(1));
}

WallTime WallTimeOf(const std::tm& local, std::chrono::nanoseconds since_second) {
  return {local.tm_hour, local.tm_min, std::min(local.tm_sec, 59),
          int(std::chrono::duration_cast<std::chrono::milliseconds>(since_second).count() / 10)};
}
