#include "game/collision.h"

#include "game/motion.h"
#include "game/play.h"
#include "game/state.h"
#include "gfx/draw.h"

namespace game {

namespace {

struct Offset {
  int16_t dx, dy;
};

// The eight probe points around the head, in the order they are read.
constexpr Offset ProbeRing[8] = {{0, 3}, {-3, 0}, {3, 0}, {0, -3}, {3, 3}, {-3, -3}, {3, -3}, {-3, 3}};

struct Point {
  int16_t x, y;
};

// The ring centres of collect mode, shown one at a time on level 1.
constexpr Point PickupCentres[11] = {{100, 150}, {260, 50},  {20, 100},  {50, 170}, {200, 60}, {280, 170},
                                     {50, 50},   {260, 100}, {100, 155}, {140, 40}, {190, 170}};

// The length the trail can hold (entries 0..1000).
constexpr uint16_t kMaxWormLength = 1000;

// A probe point, read from the shown screen. Points off the page follow the
// library's rule: 0 outside the page's bytes, the neighbouring row's pixel at
// offsets inside it.
uint16_t Probe(const Offset& offset) {
  const auto x = static_cast<int16_t>(TrailX[0] + offset.dx);
  const auto y = static_cast<int16_t>(TrailY[0] + offset.dy);
  return gfx::GetPixel(x, y, gfx::VgaScreen);
}

}  // namespace

bool IsDeadly(uint8_t colour) {
  return colour == 3 || (colour >= 40 && colour <= 49) || (colour >= 121 && colour <= 124);
}

// All nine points are read every frame; a hit sets Crashed, nothing here clears it.
void CheckCollision() {
  if (IsDeadly(static_cast<uint8_t>(Probe({0, 0})))) Crashed = true;
  for (const Offset& offset : ProbeRing) {
    if (IsDeadly(static_cast<uint8_t>(Probe(offset)))) Crashed = true;
  }
}

// The ring points only (not the head itself); the first one of the pickup
// colour counts, so a call takes at most one pickup.
void CheckPickup() {
  for (const Offset& offset : ProbeRing) {
    if (Probe(offset) == PickupColour) {
      ++PickupIndex;
      // The eleven rings add at most 440, but a pixel of the pickup colour in
      // the play picture under a probe counts in every frame it is read; the
      // length stops at the 1000 points the trail holds.
      WormLength = WormLength + 40 > kMaxWormLength ? kMaxWormLength : WormLength + 40;
      return;
    }
  }
}

// Only while level 1 is played (LevelNumber is then 2), and only for rings
// 0..10: after the eleventh pickup no ring is shown for the rest of the run.
void DrawPickup() {
  if (LevelNumber != 2 || PickupIndex < 0 || PickupIndex > 10) return;
  const Point& centre = PickupCentres[PickupIndex];
  gfx::DrawCircle(centre.x, centre.y, 3, PickupColour, gfx::DrawPage);
}

}  // namespace game
