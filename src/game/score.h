// score.h — the frame counter of a game, its 5x5 glyphs and the score.
//
// Usage: ResetScore() at the start of a game, TickScore() once per frame,
// DrawScore() every frame on DrawPage, DrawScoreLabel() at a level's set-up,
// ComputeScore() after the game, then read Score.
#pragma once

#include <cstdint>

#include "game/state.h"
#include "gfx/screen.h"

namespace game {

inline uint8_t (&ScoreDigits)[10] = memory.ScoreDigits;  // d0 ones .. d9
inline int32_t& Score = memory.Score;                    // 10 x the count, set by ComputeScore

void ResetScore();
void TickScore();
void ComputeScore();
void DrawScore();
void DrawScoreLabel();
void DrawScoreGlyph(uint8_t character, int16_t x, int16_t y, uint8_t colour, gfx::PageHandle page);

}  // namespace game
