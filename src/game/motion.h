// motion.h — the worm's heading, exact head position and trail.
//
// Usage, once per frame after the frame is shown: ShiftTrail(); WrapHeading();
// MoveHead(); SteerWorm(). BuildTrigTables() at every start of play; PlaceHead
// for a level's start. Positions are exact multiples of 1/1024 (held in double).
#pragma once

#include <cstdint>

namespace game {

extern int16_t SinTable[361];
extern int16_t CosTable[361];
extern double HeadX, HeadY;   // exact head position
extern double BaseX, BaseY;   // where the next step starts
extern int16_t TrailX[1001];  // entry 0 the rounded head, entry i i frames ago
extern int16_t TrailY[1001];
extern int16_t Heading;  // degrees, 0 right, 90 down

inline constexpr double StepScale = 1024.0;

void BuildTrigTables();
void PlaceHead(int16_t x, int16_t y);
void ShiftTrail();
void WrapHeading();
void MoveHead();
void SteerWorm();

}  // namespace game
