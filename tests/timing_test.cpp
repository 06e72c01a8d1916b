// Ticks, pauses, the tone queue's blocking rule and the random source, on the virtual clock.
#include "console/timing.h"

#include <gtest/gtest.h>

#include "console/power_on.h"
#include "tests/support/console_fixture.h"
#include "tests/support/headless.h"

namespace {

using TimingTest = ConsoleTest;

constexpr double kPeriodSeconds = 1 / kFastTimerHz;
double Seconds(TimePoint t) {
  return std::chrono::duration<double>(t).count();
}

TEST_F(TimingTest, TicksRunAtThePcClockRate) {
  platform.now = TimePoint(0);
  EXPECT_EQ(TickCount(), 0);
  platform.now = std::chrono::seconds(3600);
  EXPECT_EQ(TickCount(), 65543);  // 3600 s x 18.2065 ticks a second
  EXPECT_EQ(TickCount(), static_cast<std::int64_t>(3600 * kTicksPerSecond));
}

TEST_F(TimingTest, PauseTicksLastsBetweenNMinusOneAndNTicks) {
  struct Case {
    int n;
    double into_tick;  // how far into the current tick the pause starts, 0-1
  };
  const Case cases[] = {{0, 0.5}, {1, 0.0}, {1, 0.99}, {61, 0.3}, {180, 0.0}, {180, 0.999}};
  const double tick = 1 / kTicksPerSecond;
  for (const Case& c : cases) {
    SCOPED_TRACE("n " + std::to_string(c.n) + " into " + std::to_string(c.into_tick));
    const TimePoint start =
        TickStart(1000) + TimePoint(static_cast<std::int64_t>(c.into_tick * tick * 1e9));
    platform.now = start;
    PauseTicks(c.n);
    const double waited = Seconds(platform.now - start) / tick;
    if (c.n == 0) {
      EXPECT_EQ(waited, 0);
    } else {
      EXPECT_GT(waited, c.n - 1);
      EXPECT_LE(waited, c.n + 1e-6);
      EXPECT_EQ(TickCount(), 1000 + c.n);  // returns at the n-th tick change
    }
  }
}

TEST_F(TimingTest, PauseTicksTakesItsArgumentAsUnsigned) {
  platform.now = TickStart(5);
  PauseTicks(-65535);  // 65536 - 65535 = 1 tick
  EXPECT_EQ(TickCount(), 6);
}

TEST_F(TimingTest, KeysTypedDuringAPauseStayInTheBufferInOrder) {
  platform.TypeAhead("abc");
  PauseTicks(180);
  ASSERT_EQ(Keys().Size(), 3u);
  EXPECT_EQ(Keys().Pop(), "a");
  EXPECT_EQ(Keys().Pop(), "b");
  EXPECT_EQ(Keys().Pop(), "c");
}

TEST_F(TimingTest, CountedPauseHasAFixedDurationPerStep) {
  const std::pair<long, double> cases[] = {{2000, 1.0}, {2500, 1.25}, {6900, 3.45}, {0, 0}};
  for (auto [n, seconds] : cases) {
    SCOPED_TRACE(n);
    const TimePoint start = platform.now;
    CountedPause(n);
    EXPECT_NEAR(Seconds(platform.now - start), seconds, 1e-9);
  }
}

TEST_F(TimingTest, SecondsSinceMidnight) {
  platform.wall = {0, 0, 1, 50};
  EXPECT_EQ(SecondsSinceMidnight(), 1.5f);
  platform.wall = {23, 59, 59, 99};
  EXPECT_EQ(SecondsSinceMidnight(), 8639999 / 100.0f);
}

TEST_F(TimingTest, RandomFractionFromTheStartState) {
  EXPECT_EQ(RandomState(), 327680u);
  EXPECT_EQ(RandomFraction(), 11837123 / 16777216.0f);
  EXPECT_EQ(RandomState(), 11837123u);
  EXPECT_NEAR(11837123 / 16777216.0, 0.7055475, 1e-7);
}

TEST_F(TimingTest, SeedingFromTheClockAtOneAndAHalfSeconds) {
  platform.wall = {0, 0, 1, 50};
  SeedRandomFromClock();
  EXPECT_EQ(RandomState(), 4192256u);
  EXPECT_EQ(RandomFraction(), 14923459 / 16777216.0f);
  EXPECT_NEAR(14923459 / 16777216.0, 0.8895075, 1e-7);
}

TEST_F(TimingTest, SeedingKeepsTheLowestByte) {
  RandomFraction();  // x = 11837123 = 0xB49EC3
  platform.wall = {0, 0, 1, 50};
  SeedRandomFromClock();
  EXPECT_EQ(RandomState(), 0x3FF800u + 0xC3u);
}

TEST_F(TimingTest, FourTenTickTonesSoundBackToBackAndTheCallsReturnAsTheBlockingRuleSays) {
  const TimePoint t0 = platform.now;
  std::vector<double> returned;
  for (int i = 0; i < 4; ++i) {
    PlayTone(2500, 10);
    returned.push_back(Seconds(platform.now - t0) / kPeriodSeconds);
  }
  ASSERT_EQ(platform.tones.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(platform.tones[i].periods, 330);  // floor(1.5 x 220)
    if (i > 0) {
      EXPECT_EQ(platform.tones[i].start, platform.tones[i - 1].end) << i;
    }
  }
  // 330 periods are 10 x 33/32 ticks.
  EXPECT_NEAR(Seconds(platform.tones[0].end - platform.tones[0].start),
              10 * 33.0 / 32 / kTicksPerSecond, 1e-6);
  // The first two calls return at once; the third waits until the first tone has one period
  // left, the fourth until the second has: the program goes on while two tones still sound.
  EXPECT_NEAR(returned[0], 0, 1e-6);
  EXPECT_NEAR(returned[1], 0, 1e-6);
  EXPECT_NEAR(returned[2], 330, 1e-3);
  EXPECT_NEAR(returned[3], 660, 1e-3);
}

// A platform whose waits end late, as a busy machine's timers do: the tone that was waited for
// still releases the program when it reaches its last period, not the tone after it.
TEST(TimingLateWakeUp, AToneWaitIsJudgedWhenItShouldHaveEnded) {
  struct LateWaking : HeadlessPlatform {
    void Wait(const ScreenState& screen, TimePoint deadline, KeyBuffer& keys) override {
      HeadlessPlatform::Wait(screen, deadline, keys);
      now += std::chrono::milliseconds(5);
    }
  } platform;
  AttachPlatform(platform);
  const TimePoint t0 = platform.now;
  for (int i = 0; i < 3; ++i) PlayTone(2500, 10);
  // The third call waits for the first tone's last period (330 periods, as on time), plus the
  // lateness of one wake-up; never for the second tone's.
  EXPECT_NEAR(Seconds(platform.now - t0), 330 * kPeriodSeconds + 0.005, 1e-6);
}

TEST_F(TimingTest, ToneLengthsInFastTimerPeriods) {
  const std::pair<float, int> cases[] = {{1, 33},    {10, 330},    {0.5f, 16},
                                         {0.02f, 0}, {0.0682f, 3}, {3000, 65535}};
  for (auto [ticks, periods] : cases) {
    SCOPED_TRACE(ticks);
    AttachPlatform(platform);
    platform.tones.clear();
    PlayTone(440, ticks);
    if (periods == 0) {
      EXPECT_TRUE(platform.tones.empty());
    } else {
      ASSERT_EQ(platform.tones.size(), 1u);
      EXPECT_EQ(platform.tones[0].periods, periods);
    }
  }
}

TEST_F(TimingTest, PlayToneRejectsArgumentsOutOfRange) {
  const std::pair<int, float> bad[] = {{36, 1}, {32768, 1}, {440, -1}, {440, 65536}};
  for (auto [freq, ticks] : bad) {
    SCOPED_TRACE(std::to_string(freq) + " Hz " + std::to_string(ticks));
    EXPECT_THROW(PlayTone(freq, ticks), Failure);
  }
  EXPECT_NO_THROW(PlayTone(0, 1));  // silence of that length
  EXPECT_NO_THROW(PlayTone(37, 1));
  EXPECT_NO_THROW(PlayTone(32767, 1));
}

TEST_F(TimingTest, ALengthOfZeroSilencesTheQueue) {
  PlayTone(2500, 10);
  PlayTone(1250, 10);
  const int before = platform.silences;
  PlayTone(2500, 0);
  EXPECT_EQ(platform.silences, before + 1);
  const TimePoint t = platform.now;
  PlayTone(46, 10);  // nothing queued any more: returns at once
  EXPECT_EQ(platform.now, t);
}

}  // namespace
