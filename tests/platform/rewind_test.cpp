// The ring of kept pictures: how many refreshes it keeps and in what memory,
// and that going back through it gives every kept refresh's picture exactly.
#include "platform/live/rewind.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace host {
namespace {

// The parts of a machine a picture is made of.
bool SamePicture(const Machine& a, const Machine& b) {
  return a.mode == b.mode && std::memcmp(a.display, b.display, sizeof a.display) == 0 &&
         std::memcmp(a.dac, b.dac, sizeof a.dac) == 0 && std::memcmp(a.text, b.text, sizeof a.text) == 0 &&
         a.cursorRow == b.cursorRow && a.cursorColumn == b.cursorColumn && a.cursorVisible == b.cursorVisible;
}

// A machine's picture changed for refresh `tick` in one of the ways a game's does.
using Change = void (*)(Machine& m, uint64_t tick);
void Still(Machine&, uint64_t) {}
void MovingPixel(Machine& m, uint64_t tick) { m.display[(tick * 7) % 64000] ^= 0x5A; }
void EveryByte(Machine& m, uint64_t tick) {
  for (size_t i = 0; i < kDisplayMemorySize; ++i) m.display[i] = static_cast<uint8_t>(i * 31 + tick * 17 + (i >> 9));
}
void Mixed(Machine& m, uint64_t tick) {
  MovingPixel(m, tick);
  if (tick % 5 == 0) m.dac[tick % 256][tick % 3] = static_cast<uint8_t>(tick & 63);  // a fade step
  if (tick % 7 == 0) m.text[tick % kTextRows][tick % kTextColumns].character = static_cast<uint8_t>(tick);
  if (tick % 11 == 0) m.cursorColumn = static_cast<int>(tick % kTextColumns);
  if (tick % 97 == 0) m.mode = m.mode == 3 ? 0x13 : 3;
  if (tick % 50 == 0) std::memset(m.display + (tick % 200) * 320, static_cast<int>(tick), 320 * 20);  // a wipe
}

TEST(FrameRing, KeepsHalfAMinuteWithinItsBudgetAndDropsTheOldest) {
  EXPECT_GE(static_cast<double>(kRewindFrames - 1) / kRefreshesPerSecond, 30.0) << "30 s back from the newest";
  struct Case {
    const char* what;
    Change change;
    size_t budget;
    size_t frames;    // kept after 3000 refreshes
    size_t maxBytes;  // beyond the two pictures: the frames and their changes
  };
  const size_t pictures = 2 * sizeof(Machine);
  const Case cases[] = {
      {"a still menu", Still, kRewindBudgetBytes, kRewindFrames, 64 * kRewindFrames},
      {"one pixel a refresh", MovingPixel, kRewindBudgetBytes, kRewindFrames, 96 * kRewindFrames},
      {"mixed changes", Mixed, kRewindBudgetBytes, kRewindFrames, 2 << 20},
      // Every byte of a 64 KiB window each refresh: the budget, not the count, decides.
      {"every byte, a 4 MiB budget", EveryByte, 4 << 20, (4 << 20) / kDisplayMemorySize, (4 << 20) + 64 * 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameRing ring(kRewindFrames, c.budget);
    auto m = std::make_unique<Machine>();
    for (uint64_t tick = 1; tick <= 3000; ++tick) {
      c.change(*m, tick);
      ring.Keep(tick, *m, tick * 3);
    }
    EXPECT_LE(ring.Frames(), c.frames);
    EXPECT_GE(ring.Frames(), c.frames * 9 / 10);
    EXPECT_EQ(ring.NewestTick(), 3000u);
    EXPECT_EQ(ring.OldestTick(), 3001 - ring.Frames()) << "the oldest go first";
    EXPECT_LE(ring.Bytes() - pictures, c.maxBytes);
  }
}

TEST(FrameRing, GoingBackShowsEveryKeptPictureAndTheShownOneBecomesTheNewest) {
  FrameRing ring(300);
  auto m = std::make_unique<Machine>();
  std::vector<std::unique_ptr<Machine>> kept;  // the last 300 refreshes' pictures
  for (uint64_t tick = 1; tick <= 1000; ++tick) {
    Mixed(*m, tick);
    ring.Keep(tick, *m, tick * 3);
    if (tick > 700) kept.push_back(std::make_unique<Machine>(*m));
  }
  ring.Keep(1000, *m, 0);  // the same refresh again changes nothing
  ASSERT_EQ(ring.Frames(), 300u);
  ring.BeginShow();
  for (uint64_t tick = 1000;; --tick) {
    ASSERT_EQ(ring.ShownTick(), tick);
    EXPECT_EQ(ring.ShownHash(), tick * 3);
    ASSERT_TRUE(SamePicture(ring.Shown(), *kept[tick - 701])) << "at tick " << tick;
    if (!ring.StepBack()) break;
  }
  EXPECT_EQ(ring.ShownTick(), 701u) << "stops at the oldest";
  // Let go of, nothing changes; back to 850 and kept from there, the ring is that timeline's.
  ring.EndShow(false);
  EXPECT_EQ(ring.NewestTick(), 1000u);
  ring.BeginShow();
  for (int i = 0; i < 150; ++i) ring.StepBack();
  ring.EndShow(true);
  EXPECT_EQ(ring.NewestTick(), 850u);
  *m = *kept[850 - 701];
  ring.Keep(850, *m, 0);  // the restored refresh comes again
  for (uint64_t tick = 851; tick <= 900; ++tick) {
    MovingPixel(*m, tick + 5);  // another timeline from here
    ring.Keep(tick, *m, 0);
  }
  ring.BeginShow();
  for (int i = 0; i < 50; ++i) ring.StepBack();
  EXPECT_EQ(ring.ShownTick(), 850u);
  EXPECT_TRUE(SamePicture(ring.Shown(), *kept[850 - 701]));
  ring.StepBack();
  EXPECT_TRUE(SamePicture(ring.Shown(), *kept[849 - 701]));
  ring.EndShow(false);
  // A refresh that does not follow (a state loaded) starts afresh.
  ring.Keep(5000, *m, 0);
  EXPECT_EQ(ring.Frames(), 1u);
}

}  // namespace
}  // namespace host
