// The host's local time in hours, minutes, seconds and hundredths.
#include "platform/clock/local_time.h"

#include <chrono>
#include <ctime>

WallTime LocalWallTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto since_second = now.time_since_epoch() % std::chrono::seconds(1);
  return {local.tm_hour, local.tm_min, local.tm_sec,
          int(std::chrono::duration_cast<std::chrono::milliseconds>(since_second).count() / 10)};
}
