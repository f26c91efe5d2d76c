// The colour probes around the head and the pickup rings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "game/collision.h"
#include "game/motion.h"
#include "game/play.h"
#include "game/state.h"
#include "gfx/draw.h"
#include "gfx/screen.h"
#include "host/host.h"
#include "support/harness.h"

namespace {

using namespace game;
using Point = std::pair<int, int>;

// The head point and the eight ring points, as offsets from the head.
const std::vector<Point> kRing = {{0, 3}, {-3, 0}, {3, 0}, {0, -3}, {3, 3}, {-3, -3}, {3, -3}, {-3, 3}};

// Fixture that stages hits on a fresh machine with the head at (100, 100). The probes take the
// head position from entry 0 of the trail arrays and read colours from VgaScreen, so a test needs
// only PlaceAt and Shown to set up a case.
class Probes : public testing::Test {
 protected:
  void SetUp() override {
    support::FreshMachine();
    Crashed = false;
    WormLength = 10;
    PickupIndex = 0;
    // SetUpLevel leaves LevelNumber one past the level it prepared, so 2 stands for playing level
    // 1, the level whose pickup rings are drawn.
    LevelNumber = 2;
    PlaceAt(100, 100);
  }
  // The index is a global that outlives the fixture, and the ring test leaves it at 5.
  void TearDown() override { PickupIndex = 0; }

  static void PlaceAt(int x, int y) {
    TrailX[0] = static_cast<int16_t>(x);
    TrailY[0] = static_cast<int16_t>(y);
  }
  static void Shown(int x, int y, uint8_t colour) {
    gfx::PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour, gfx::VgaScreen);
  }
};

TEST_F(Probes, DeadlyColours) {
  // Colours 3, 121 to 124 and 40 to 49 make fifteen deadly values; running through all 256 also
  // proves that the other 241 are harmless.
  std::set<int> deadly = {3, 121, 122, 123, 124};
  for (int c = 40; c <= 49; ++c) deadly.insert(c);
  for (int c = 0; c < 256; ++c) EXPECT_EQ(IsDeadly(static_cast<uint8_t>(c)), deadly.count(c) == 1) << c;
}

TEST_F(Probes, EachOfTheNinePointsKillsAndNothingBetweenThem) {
  std::vector<Point> nine = {{0, 0}};
  nine.insert(nine.end(), kRing.begin(), kRing.end());
  for (auto [dx, dy] : nine) {
    gfx::ClearPage(gfx::VgaScreen, 0);
    Crashed = false;
    Shown(100 + dx, 100 + dy, TrailTipColour);
    CheckCollision();
    EXPECT_TRUE(Crashed) << dx << "," << dy;
  }

  // A 7x7 square of wall around the head with only the nine points spared.
  gfx::FillBox(97, 97, 103, 103, 40, gfx::VgaScreen);
  // Of the 49 pixels in the square 40 stay wall; a probe that read one of them would set Crashed,
  // since colour 40 is deadly.
  for (auto [dx, dy] : nine) Shown(100 + dx, 100 + dy, 0);
  Crashed = false;
  CheckCollision();
  EXPECT_FALSE(Crashed);

  // The worm's own colours other than the tips never kill.
  for (uint8_t colour : {TrailCoreColour, TrailRimColour, NeckColour, HeadColour, PickupColour, uint8_t{5}}) {
    // Each pass repaints the nine points over the last colour, and Crashed is still false from the
    // check above, so it needs no reset.
    for (auto [dx, dy] : nine) Shown(100 + dx, 100 + dy, colour);
    CheckCollision();
    EXPECT_FALSE(Crashed) << int{colour};
  }
}

TEST_F(Probes, ACollisionIsNeverUndone) {
  Crashed = true;
  CheckCollision();  // a clear screen
  EXPECT_TRUE(Crashed);
}

TEST_F(Probes, PointsOffThePageReadTheNeighbouringRowOrZero) {
  // Left of the page: (-2, 100) is the byte of (318, 99).
  PlaceAt(1, 100);
  Shown(318, 99, 41);
  CheckCollision();
  EXPECT_TRUE(Crashed);

  // Below the page the display's hidden bytes are not read.
  Crashed = false;
  // With the head on row 198 the three ring points at dy = 3 fall on row 201, which would start at
  // byte 64320, past the 64000 bytes of the page.
  PlaceAt(100, 198);
  uint8_t* vga = gfx::PageMemory(gfx::VgaScreen);
  std::memset(vga + gfx::kPageBytes, 41, host::kDisplayMemorySize - gfx::kPageBytes);
  // 640 bytes cover the hidden rows 200 and 201, so reading a lower ring point from there would
  // raise PickupIndex.
  std::memset(vga + gfx::kPageBytes, PickupColour, 640);
  CheckCollision();
  CheckPickup();
  EXPECT_FALSE(Crashed);
  EXPECT_EQ(PickupIndex, 0);
}

TEST_F(Probes, APickupIsOneRingPointOfThePickupColour) {
  for (auto [dx, dy] : kRing) {
    gfx::ClearPage(gfx::VgaScreen, 0);
    PickupIndex = 3;
    WormLength = 50;
    Shown(100 + dx, 100 + dy, PickupColour);
    CheckPickup();
    EXPECT_EQ(PickupIndex, 4) << dx << "," << dy;
    EXPECT_EQ(WormLength, 90) << dx << "," << dy;
  }

  // The head point itself is not read, and one call takes one pickup however
  // many ring points show the colour.
  gfx::ClearPage(gfx::VgaScreen, 0);
  PickupIndex = 0;
  WormLength = 50;
  Shown(100, 100, PickupColour);
  CheckPickup();
  EXPECT_EQ(PickupIndex, 0);
  for (auto [dx, dy] : kRing) Shown(100 + dx, 100 + dy, PickupColour);
  CheckPickup();
  EXPECT_EQ(PickupIndex, 1);
  EXPECT_EQ(WormLength, 90);
}

TEST_F(Probes, TheLengthStopsAtWhatTheTrailHolds) {
  Shown(103, 100, PickupColour);
  // The painted pixel stays on the page, so each pass collects it again. 960 + 40 just reaches
  // 1000, while 961 + 40 = 1001 is cut to 1000.
  for (auto [before, after] : std::vector<std::pair<int, int>>{{960, 1000}, {961, 1000}, {999, 1000}, {1000, 1000}}) {
    WormLength = static_cast<uint16_t>(before);
    CheckPickup();
    EXPECT_EQ(WormLength, after) << before;
  }
}

TEST_F(Probes, RingsShowOnLevelOneOnlyInTheirOrder) {
  const Point centres[11] = {{100, 150}, {260, 50},  {20, 100},  {50, 170}, {200, 60}, {280, 170},
                             {50, 50},   {260, 100}, {100, 155}, {140, 40}, {190, 170}};
  for (int i = 0; i < 11; ++i) {
    gfx::ClearPage(gfx::DrawPage, 0);
    PickupIndex = static_cast<int16_t>(i);
    DrawPickup();
    const auto [cx, cy] = centres[i];
    int pixels = 0;
    for (int n = 0; n < gfx::kPageBytes; ++n) pixels += gfx::PageMemory(gfx::DrawPage)[n] != 0;
    EXPECT_EQ(pixels, 16) << "ring " << i;
    for (auto [dx, dy] : std::vector<Point>{{0, 3}, {0, -3}, {3, 0}, {-3, 0}, {2, 2}, {-2, -2}}) {
      EXPECT_EQ(gfx::GetPixel(static_cast<int16_t>(cx + dx), static_cast<int16_t>(cy + dy), gfx::DrawPage),
                PickupColour)
          << "ring " << i;
    }
    EXPECT_EQ(gfx::GetPixel(static_cast<int16_t>(cx), static_cast<int16_t>(cy), gfx::DrawPage), 0);
  }

  // The first three have the right level number but an index outside 0..10, 11 being the state
  // after the last ring is taken; the others pair a valid index with the wrong level number.
  const struct { int level, index; } hidden[] = {{2, 11}, {2, -1}, {2, 400}, {1, 0}, {3, 0}, {10, 5}};
  for (const auto& h : hidden) {
    gfx::ClearPage(gfx::DrawPage, 0);
    LevelNumber = static_cast<uint8_t>(h.level);
    PickupIndex = static_cast<int16_t>(h.index);
    DrawPickup();
    const uint8_t* page = gfx::PageMemory(gfx::DrawPage);
    EXPECT_TRUE(std::all_of(page, page + gfx::kPageBytes, [](uint8_t b) { return b == 0; }))
        << "level number " << h.level << ", index " << h.index;
  }
}

}  // namespace
