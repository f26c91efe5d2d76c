// levels.h — the nine levels: intro screens, start positions, walls, the ceiling.
//
// Usage: the play loop calls SetUpLevel() when LevelChange is set (DrawPage
// already holds the play picture) and LowerCeiling() once per frame of level 5.
#pragma once

#include <cstdint>

#include "game/state.h"

namespace game {

extern const int16_t LevelCodes[9];  // the code of level n at index n - 1
inline int16_t& CeilingTicks = memory.CeilingTicks;

void SetUpLevel();
void DrawLevelWalls(uint8_t level);
void DrawBorder();
void OpenSideGates();
void LowerCeiling();

}  // namespace game
