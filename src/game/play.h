// play.h — one game, frame by frame.
//
// Usage: PlayGame() with LevelNumber, StartLength, CollectMode and RetraceSync set
// and both pages allocated; it returns after the crash effect with the palette
// faded out, VgaScreen cleared and the key handler restored.
#pragma once

#include <cstdint>

#include "game/state.h"

namespace game {

inline uint16_t& WormLength = memory.WormLength;
inline bool& Crashed = memory.Crashed;
inline bool& LevelChange = memory.LevelChange;
inline int16_t& GrowthTick = memory.GrowthTick;
inline uint16_t& DelayCount = memory.DelayCount;
inline uint32_t& PlayFrames = memory.PlayFrames;  // frames played in this run (for the timedemo figure)

void PlayGame();
// The rest of a game from the top of a frame (host::ResumePoint::PlayFrame):
// PlayGame after its start.
void ContinuePlay();
// One frame of play (everything but the loop's test of Esc and Crashed); the
// loop of PlayGame runs it, and the play benchmark times it.
void PlayFrame();
// The trail blobs of points min(WormLength, 1000) down to 5 on DrawPage, oldest
// first; a step of PlayFrame, on its own for the tests.
void DrawTrail();

}  // namespace game
