// Presents per display frame.
#include <gtest/gtest.h>

#include "platform/sdl/pacing.h"

namespace host::sdl {
namespace {

constexpr double kRefresh = Pacer::kRefreshSeconds;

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

TEST(SdlPacing, AtMostOnePresentPerDisplayFrame) {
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
}  // namespace host::sdl
