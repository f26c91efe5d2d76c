// The ring of kept pictures: how many refreshes it keeps and in what memory,
// that going back through it gives every kept refresh's picture exactly, and
// that what it found changed serves a window in place of comparing the page.
#include "platform/live/rewind.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/picture/screenshot.h"

namespace platform {
using namespace ::host;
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
      ring.Keep(tick, *m);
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
    ring.Keep(tick, *m);
    if (tick > 700) kept.push_back(std::make_unique<Machine>(*m));
  }
  ring.Keep(1000, *m);  // the same refresh again changes nothing
  ASSERT_EQ(ring.Frames(), 300u);
  ring.BeginShow();
  for (uint64_t tick = 1000;; --tick) {
    ASSERT_EQ(ring.ShownTick(), tick);
    EXPECT_EQ(ring.ShownHash(), PictureHash(*kept[tick - 701])) << "a restore's check at tick " << tick;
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
  ring.Keep(850, *m);  // the restored refresh comes again
  for (uint64_t tick = 851; tick <= 900; ++tick) {
    MovingPixel(*m, tick + 5);  // another timeline from here
    ring.Keep(tick, *m);
  }
  ring.BeginShow();
  for (int i = 0; i < 50; ++i) ring.StepBack();
  EXPECT_EQ(ring.ShownTick(), 850u);
  EXPECT_TRUE(SamePicture(ring.Shown(), *kept[850 - 701]));
  ring.StepBack();
  EXPECT_TRUE(SamePicture(ring.Shown(), *kept[849 - 701]));
  ring.EndShow(false);
  // A refresh that does not follow (a state loaded) starts afresh.
  ring.Keep(5000, *m);
  EXPECT_EQ(ring.Frames(), 1u);
}

// A window takes the ring's newest picture now and then, told by the ring what
// changed on the page since its last take; another compares the whole page.
// Both must show the same, however many refreshes lie between the takes, and
// after the ring went back or started afresh, where the same tick stands for
// another picture.
TEST(FrameRing, WhatItFoundChangedShowsAWindowWhatComparingThePageWould) {
  FrameRing ring(200);
  auto m = std::make_unique<Machine>();
  m->mode = 0x13;
  for (int i = 0; i < 256; ++i)
    m->dac[i][0] = static_cast<uint8_t>(i >> 2), m->dac[i][1] = static_cast<uint8_t>(i & 63);
  SourcePicture told(kArgb8888), compared(kArgb8888);
  auto take = [&](const char* when, uint64_t tick, bool eachRefresh) {
    SCOPED_TRACE(::testing::Message() << when << ", tick " << tick);
    const bool a = told.Capture(*m, false, false, &ring), b = compared.Capture(*m, false, false);
    ASSERT_EQ(told.Width(), compared.Width());
    for (int y = 0; y < told.Height(); ++y)
      ASSERT_EQ(std::memcmp(told.Row(y), compared.Row(y), sizeof(uint32_t) * told.Width()), 0) << "row " << y;
    if (!eachRefresh) return;
    // Taken at every refresh, the ring's runs give each row's span exactly.
    EXPECT_EQ(a, b);
    EXPECT_EQ(told.DirtyRects(), compared.DirtyRects());
  };
  auto play = [&](uint64_t from, uint64_t to, uint64_t salt, bool takes) {
    for (uint64_t tick = from; tick <= to; ++tick) {
      // The page's own changes: a change of the DAC or the mode redraws all anyway.
      MovingPixel(*m, tick + salt);
      if (tick % 10 == 0) std::memset(m->display + (tick % 200) * 320, static_cast<int>(tick + salt), 320 * 20);
      if (tick % 7 == 0) m->display[(tick % 200) * 320 + 319] ^= 1;  // a row's end beside the next row's start
      ring.Keep(tick, *m);
      if (!takes) continue;
      if (tick < from + 40)
        take("every refresh", tick, true);
      else if (tick % 3 == 0)
        take("every third refresh", tick, false);
    }
  };
  play(1, 120, 0, true);
  // Back 30 refreshes and the run restored there: the ring's 91 to 120 go, and
  // another timeline reaches 120 again with other pictures, unseen on the way.
  ring.BeginShow();
  for (int i = 0; i < 30; ++i) ring.StepBack();
  ring.EndShow(true);
  play(91, 120, 7, false);
  take("another timeline", 120, false);
  // The restored refresh comes again, its picture put back by a replay.
  ring.BeginShow();
  for (int i = 0; i < 10; ++i) ring.StepBack();
  const auto back = std::make_unique<Machine>(ring.Shown());
  ring.EndShow(false);
  take("before the restore", 120, true);
  *m = *back;
  ring.Keep(120, *m);
  take("restored in place", 120, false);
  // A state loaded far from here.
  std::memset(m->display, 9, kScreenBytes);
  ring.Keep(5000, *m);
  take("a state loaded", 5000, false);
  m->display[64000 - 1] = 1;  // the page's last byte
  ring.Keep(5001, *m);
  take("the last byte", 5001, true);
  // A load that goes on on another timeline: the ring goes on, its ticks anywhere.
  std::memset(m->display + 320 * 50, 3, 320 * 10);
  ring.Keep(7, *m, 1);
  take("a load on another line", 7, true);
  m->display[320 * 199] ^= 1;
  ring.Keep(8, *m, 1);
  take("after it", 8, true);
}

// Across the run's timelines: a load goes on on another line and the ring
// goes on with it, its pictures and marks whole; on one line a jump still
// starts it afresh; and a rewind stops before a line the run can no longer
// go back to, its reach saying so.
TEST(FrameRing, GoesOnAcrossALoadAndStopsWhereALineIsForgotten) {
  FrameRing ring(1000);
  auto m = std::make_unique<Machine>();
  std::vector<std::unique_ptr<Machine>> kept;
  auto keep = [&](uint64_t tick, uint64_t line) {
    Mixed(*m, tick * 3 + line);
    ring.Keep(tick, *m, line);
    kept.push_back(std::make_unique<Machine>(*m));
  };
  for (uint64_t t = 100; t <= 150; ++t) keep(t, 0);
  for (uint64_t t = 20; t <= 40; ++t) keep(t, 1);    // a state of tick 20 loaded at 150
  for (uint64_t t = 150; t <= 160; ++t) keep(t, 0);  // that load undone: back at 150
  ASSERT_EQ(ring.Frames(), kept.size());
  // Back through all of it, every picture as it was, each with its tick and line.
  ring.BeginShow();
  for (size_t i = kept.size() - 1; i-- > 0;) {
    ASSERT_TRUE(ring.StepBack());
    ASSERT_TRUE(SamePicture(ring.Shown(), *kept[i])) << "frame " << i;
    EXPECT_EQ(ring.ShownBack(), kept.size() - 1 - i);
  }
  EXPECT_EQ(ring.ShownTick(), 100u);
  EXPECT_EQ(ring.ShownLine(), 0u);
  ring.EndShow(false);
  EXPECT_EQ(ring.Reach(), kept.size() - 1);

  // Line 1 forgotten: the rewind stops at the undo's first picture, and so does its reach.
  auto onlyZero = [](uint64_t line) { return line == 0; };
  EXPECT_EQ(ring.Reach(onlyZero), 10u);
  ring.BeginShow();
  int steps = 0;
  while (ring.StepBack(onlyZero)) ++steps;
  EXPECT_EQ(steps, 10);
  EXPECT_EQ(ring.ShownTick(), 150u);
  ring.EndShow(false);

  // A jump on the same line is no load: the ring starts afresh.
  keep(500, 0);
  EXPECT_EQ(ring.Frames(), 1u);
}

}  // namespace
}  // namespace platform
