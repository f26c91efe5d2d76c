// collision.h — the colour probes around the head and the pickup rings.
//
// Usage, in a frame: CheckCollision() (may set Crashed), CheckPickup() in collect
// mode, and after drawing the worm DrawPickup(). All reads are of VgaScreen, that
// is of the previous frame as it was shown.
#pragma once

#include <cstdint>

#include "game/state.h"

namespace game {

inline constexpr uint8_t PickupColour = 4;
inline constexpr uint8_t TrailCoreColour = 120;
inline constexpr uint8_t TrailTipColour = 123;
inline constexpr uint8_t TrailRimColour = 125;
inline constexpr uint8_t NeckColour = 143;
inline constexpr uint8_t HeadColour = 190;

inline int16_t& PickupIndex = memory.PickupIndex;  // which ring is on show; never reset within a run

bool IsDeadly(uint8_t colour);
void CheckCollision();
void CheckPickup();
void DrawPickup();

}  // namespace game
