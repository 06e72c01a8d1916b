// The host's wall clock as the PC reads it: hours, minutes, seconds and hundredths.
#include <gtest/gtest.h>

#include "platform/clock/local_time.h"

namespace {

using std::chrono::milliseconds;

// Passes made-up local times to WallTimeOf and compares field by field, so the result does not
// depend on when the test runs.
TEST(LocalTime, ReadsAsThePcClockDoes) {
  struct Case {
    const char* name;
    int hour, minute, second;
    // Tenths of a hundredth are dropped: 999 ms reads as 99, since rounding up would give 100.
    milliseconds since_second;
    WallTime expected;
  };
  const Case cases[] = {
      {"midnight", 0, 0, 0, milliseconds(0), {0, 0, 0, 0}},
      {"hundredths are rounded down", 13, 45, 7, milliseconds(999), {13, 45, 7, 99}},
      {"a leap second reads as the day's last", 23, 59, 60, milliseconds(500), {23, 59, 59, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::tm local{};
    local.tm_hour = c.hour;
    local.tm_min = c.minute;
    // std::tm allows 60 here for a leap second; it must read as 59, with its 500 ms still giving
    // 50 hundredths.
    local.tm_sec = c.second;
    const WallTime wall = WallTimeOf(local, c.since_second);
    EXPECT_EQ(wall.hours, c.expected.hours);
    EXPECT_EQ(wall.minutes, c.expected.minutes);
    EXPECT_EQ(wall.seconds, c.expected.seconds);
    EXPECT_EQ(wall.hundredths, c.expected.hundredths);
  }
}

}  // namespace
