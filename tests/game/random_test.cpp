// The program's own random numbers: fixed sequence, bounds, spread, seeding.
#include "game/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/harness.h"

namespace game {
namespace {

std::vector<uint16_t> Draw(int n, uint16_t bound) {
  std::vector<uint16_t> values;
  for (int i = 0; i < n; ++i) values.push_back(Random(bound));
  return values;
}

TEST(Random, SequenceIsFixedForASeed) {
  // Pinned: a recording made on one machine replays the same crash effect on
  // every other, so this sequence must never change.
  SeedRandom(0x0C22384Eu);  // 12:34:56.78
  EXPECT_EQ(Draw(12, 20), (std::vector<uint16_t>{3, 8, 2, 16, 3, 5, 1, 1, 10, 16, 10, 18}));
  SeedRandom(0x0C22384Eu);
  const std::vector<uint16_t> again = Draw(12, 20);
  SeedRandom(0x0C22384Fu);
  EXPECT_NE(Draw(12, 20), again);  // the next hundredth gives another sequence
}

TEST(Random, RandomizeSeedsFromTheTimeOfDay) {
  support::FreshMachine("clock 12:34:56.78\n");
  Randomize();
  const std::vector<uint16_t> fromClock = Draw(12, 20);
  SeedRandom(12u << 24 | 34u << 16 | 56u << 8 | 78u);
  EXPECT_EQ(fromClock, Draw(12, 20));
}

TEST(Random, StaysBelowTheBoundAndSpreadsEvenly) {
  SeedRandom(1);
  int counts[20] = {};
  for (int i = 0; i < 200000; ++i) {
    const uint16_t v = Random(20);
    ASSERT_LT(v, 20);
    ++counts[v];
  }
  for (int v = 0; v < 20; ++v) {
    EXPECT_GT(counts[v], 9500) << v;
    EXPECT_LT(counts[v], 10500) << v;
  }
  for (uint16_t bound : {uint16_t{1}, uint16_t{0}}) {
    for (int i = 0; i < 100; ++i) ASSERT_EQ(Random(bound), 0);
  }
  uint16_t highest = 0;
  for (int i = 0; i < 100000; ++i) highest = std::max(highest, Random(65535));
  EXPECT_GT(highest, 65000);
}

TEST(Random, SeedZeroDoesNotStick) {
  // Zero is the one state xorshift never leaves.
  SeedRandom(0);
  const std::vector<uint16_t> values = Draw(16, 1000);
  EXPECT_NE(std::count(values.begin(), values.end(), values.front()), 16);
}

}  // namespace
}  // namespace game
