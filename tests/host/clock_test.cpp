// Logical time: refreshes, the retrace bit, waits and the time of day.
#include <gtest/gtest.h>

#include "gfx/screen.h"
#include "host/host.h"
#include "support/harness.h"

namespace {

TEST(LogicalClock, TheRefreshRateIsTheVgaOne) {
  // 25.175 MHz / (800 x 449) = 70.086 Hz
  const double hz = static_cast<double>(host::kUnitsPerSecond) / host::kUnitsPerRefresh;
  EXPECT_NEAR(hz, 70.086, 0.001);
}

TEST(LogicalClock, WaitRetraceDuringARetraceWaitsForTheNextOne) {
  support::FreshMachine();
  ASSERT_TRUE(host::InRetrace());  // time 0 is the start of refresh 0
  gfx::WaitRetrace();
  EXPECT_EQ(host::Now(), host::kUnitsPerRefresh);
  host::WaitMicroseconds(30);  // still inside the two-line retrace
  ASSERT_TRUE(host::InRetrace());
  gfx::WaitRetrace();
  EXPECT_EQ(host::Now(), 2 * host::kUnitsPerRefresh);
  host::WaitMicroseconds(5000);  // between retraces
  ASSERT_FALSE(host::InRetrace());
  gfx::WaitRetrace();
  EXPECT_EQ(host::Now(), 3 * host::kUnitsPerRefresh);
}

TEST(LogicalClock, MillisecondWaits) {
  support::FreshMachine();
  gfx::WaitMilliseconds(0);
  EXPECT_EQ(host::Now(), 0u);
  gfx::WaitMilliseconds(800);
  EXPECT_EQ(host::Now(), 800'000 * host::kUnitsPerMicrosecond);
  EXPECT_EQ(host::Tick(), 56u);  // 0.8 s at 70.086 Hz
  gfx::WaitMilliseconds(65535);  // the product is taken in 32 bits: 65 535 000 us
  EXPECT_EQ(host::Now(), (800'000ULL + 65'535'000ULL) * host::kUnitsPerMicrosecond);
}

TEST(LogicalClock, TimeOfDayIsTheStartPlusLogicalTime) {
  support::FreshMachine("clock 23:59:59.50\nwait 1");
  host::TimeOfDay t = host::GetTimeOfDay();
  EXPECT_EQ((std::array<int, 4>{t.hours, t.minutes, t.seconds, t.hundredths}), (std::array<int, 4>{23, 59, 59, 50}));
  gfx::WaitMilliseconds(1234);
  t = host::GetTimeOfDay();
  EXPECT_EQ((std::array<int, 4>{t.hours, t.minutes, t.seconds, t.hundredths}), (std::array<int, 4>{0, 0, 0, 73}));
}

TEST(LogicalClock, HeadlessDefaultsToMidnight) {
  support::FreshMachine();
  host::TimeOfDay t = host::GetTimeOfDay();
  EXPECT_EQ(t.hours + t.minutes + t.seconds + t.hundredths, 0);
}

}  // namespace
