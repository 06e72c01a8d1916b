// The clocks of a presenter that runs on the host itself (the terminal and the window): Now()
// from the host's monotonic clock, LocalTime() from its wall clock.
#pragma once

#include "console/platform.h"
#include "platform/clock/local_time.h"

class HostClockPlatform : public Platform {
 public:
  // Since an arbitrary fixed origin (the machine's start); never goes back.
  TimePoint Now() override;
  WallTime LocalTime() override { return LocalWallTime(); }
};
