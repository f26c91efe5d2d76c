// The logical clock against the real one, as live backends pace it, and the
// display's frames they present in.
#include <gtest/gtest.h>

#include "platform/live/pacer.h"

namespace platform {
using namespace ::host;
namespace {

constexpr double kRefresh = kRefreshSeconds;

TEST(Pacer, RefreshesAreDueAtSeventyHertzFromTheFirst) {
  EXPECT_NEAR(1.0 / kRefresh, 70.086, 0.001);
  Pacer pacer;
  EXPECT_DOUBLE_EQ(pacer.DueTime(100, 5.0), 5.0);
  EXPECT_DOUBLE_EQ(pacer.DueTime(101, 5.0), 5.0 + kRefresh);
  // 125 875 refreshes of 800 x 449 dot clocks at 25.175 MHz are exactly 1796 s.
  EXPECT_NEAR(pacer.DueTime(100 + 125875, 5.0), 5.0 + 1796.0, 1e-6);
}

TEST(Pacer, BehindTheClockCatchesUpWithoutSkippingTime) {
  Pacer pacer;
  pacer.DueTime(0, 10.0);
  // 0.2 s late at tick 10: due in the past, so no sleep, and the ticks after
  // stay on the old timeline until the program has caught up.
  const double late = 10.0 + 10 * kRefresh + 0.2;
  EXPECT_DOUBLE_EQ(pacer.DueTime(10, late), 10.0 + 10 * kRefresh);
  EXPECT_DOUBLE_EQ(pacer.DueTime(11, late), 10.0 + 11 * kRefresh);
}

TEST(Pacer, FarBehindTheClockStartsAfresh) {
  Pacer pacer;
  pacer.DueTime(0, 10.0);
  const double resumed = 10.0 + 5.0;  // suspended for five seconds at tick 3
  EXPECT_DOUBLE_EQ(pacer.DueTime(3, resumed), resumed);
  EXPECT_DOUBLE_EQ(pacer.DueTime(4, resumed), resumed + kRefresh);
}

TEST(Pacer, AfterAHoldTheNextRefreshIsDueAtOnceWithoutABurst) {
  Pacer pacer;
  pacer.DueTime(0, 10.0);
  pacer.DueTime(5, 10.0 + 5 * kRefresh);
  // Held for 0.2 s at tick 6: less than the lag that starts afresh by itself,
  // so without a new anchor the next 14 refreshes would all be due at once.
  const double back = 10.0 + 6 * kRefresh + 0.2;
  EXPECT_LT(pacer.DueTime(6, back), back);
  pacer.Restart();
  EXPECT_DOUBLE_EQ(pacer.DueTime(6, back), back);
  EXPECT_DOUBLE_EQ(pacer.DueTime(7, back), back + kRefresh);
}

// Presents in one second of 70 Hz refreshes when every due frame is presented.
int PresentsPerSecond(double displayRate) {
  FrameClock frames(displayRate);
  int presents = 0;
  for (int tick = 0; tick < 70; ++tick) {
    const double now = 1.0 + tick * kRefresh;
    if (frames.Due(now)) {
      frames.Presented(now);
      ++presents;
    }
  }
  return presents;
}

TEST(FrameClock, AtMostOnePresentPerDisplayFrame) {
  EXPECT_EQ(PresentsPerSecond(60), 60);
  EXPECT_EQ(PresentsPerSecond(50), 50);
  EXPECT_EQ(PresentsPerSecond(0), 60);    // a display that does not say
  EXPECT_EQ(PresentsPerSecond(144), 70);  // faster displays see every refresh
  FrameClock frames(60);
  EXPECT_TRUE(frames.Due(2.0));
  frames.Presented(2.0);
  EXPECT_FALSE(frames.Due(2.01));
  EXPECT_TRUE(frames.Due(2.0 + 1.0 / 60 + 1e-6));
  // A frame without a present stays due: a late change still goes out in it.
  EXPECT_TRUE(frames.Due(2.05));
  EXPECT_TRUE(frames.Due(2.06));
}

}  // namespace
}  // namespace platform
