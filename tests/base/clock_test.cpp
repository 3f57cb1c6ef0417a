/*
 * Checks a virtual clock, whose time moves by exactly the amounts given to it, and the shared
 * system clock, which really waits.
 */
#include "base/clock.h"

#include <gtest/gtest.h>

namespace kestrix {
namespace {

TEST(VirtualClock, SleepsAdvanceTimeExactlyAndAtOnce) {
  VirtualClock clock(1000);
  EXPECT_EQ(clock.NowMs(), 1000u);
  clock.SleepMs(250);
  clock.SleepMs(0);
  clock.YieldOnce();
  EXPECT_EQ(clock.NowMs(), 1250u);
  clock.Advance(3600000);
  EXPECT_EQ(clock.NowMs(), 3601250u);
  // An hour-long sleep costs no real time.
  auto before = SystemClock().NowMs();
  clock.SleepMs(3600000);
  EXPECT_LT(SystemClock().NowMs() - before, 1000u);
}

TEST(VirtualClock, TickCountWrapsAt32Bits) {
  // Starts 2 ms below 2^32: five more give 2^32 + 3, whose low 32 bits are 3, while NowMs keeps
  // all 64.
  VirtualClock clock((uint64_t{1} << 32) - 2);
  EXPECT_EQ(clock.TickCount(), 0xFFFFFFFEu);
  clock.SleepMs(5);
  EXPECT_EQ(clock.TickCount(), 3u);
  EXPECT_EQ(clock.NowMs(), (uint64_t{1} << 32) + 3);
}

TEST(SystemClock, IsOneMonotonicClockThatSleeps) {
  Clock& clock = SystemClock();
  EXPECT_EQ(&clock, &SystemClock());
  uint64_t start = clock.NowMs();
  clock.SleepMs(20);
  uint64_t afterSleep = clock.NowMs();
  // A lower bound alone, since a real sleep may last longer.
  EXPECT_GE(afterSleep - start, 20u);
  clock.YieldOnce();
  EXPECT_GE(clock.NowMs(), afterSleep);
}

}  // namespace
}  // namespace kestrix
