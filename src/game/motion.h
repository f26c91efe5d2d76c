// motion.h — the worm's heading, exact head position and trail.
//
// Usage, once per frame after the frame is shown: ShiftTrail(); WrapHeading();
// MoveHead(); SteerWorm(). BuildTrigTables() at every start of play; PlaceHead
// for a level's start. Positions are exact multiples of 1/1024 (held in double).
#pragma once

#include <cstdint>

#include "game/state.h"

namespace game {

inline int16_t (&SinTable)[361] = memory.SinTable;
inline int16_t (&CosTable)[361] = memory.CosTable;
inline double& HeadX = memory.HeadX;  // exact head position
inline double& HeadY = memory.HeadY;
inline double& BaseX = memory.BaseX;  // where the next step starts
inline double& BaseY = memory.BaseY;
inline int16_t (&TrailX)[1001] = memory.TrailX;  // entry 0 the rounded head, entry i i frames ago
inline int16_t (&TrailY)[1001] = memory.TrailY;
inline int16_t& Heading = memory.Heading;  // degrees, 0 right, 90 down

inline constexpr double StepScale = 1024.0;

void BuildTrigTables();
void PlaceHead(int16_t x, int16_t y);
void ShiftTrail();
void WrapHeading();
void MoveHead();
void SteerWorm();

}  // namespace game
