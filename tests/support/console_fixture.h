// A fixture that gives each test a fresh console on the headless platform.
#pragma once

#include <gtest/gtest.h>

#include "console/power_on.h"
#include "console/screen.h"
#include "tests/support/headless.h"

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { AttachPlatform(platform); }
  const ScreenState& screen() const { return CurrentScreen(); }
  std::string Rows(int first, int last) const { return DumpRows(CurrentScreen(), first, last); }

  HeadlessPlatform platform;
};
