// state.h — the game's settings and progress, shared by the menus and play.
//
// Usage: plain globals, zero when the program starts (ResetState puts every
// global of game/ back so, for a program run again from the beginning). LevelNumber is the level to
// be set up next, so while level n is played it holds n + 1.
#pragma once

#include <cstdint>

namespace game {

extern uint8_t LevelNumber;  // the level SetUpLevel sets up next
extern int16_t StartLength;  // difficulty: 10, 40 or 70
extern bool CollectMode;     // pickups instead of growth
extern bool RetraceSync;     // each frame waits for the retrace

// What the program is showing, for a text alternative of the picture (the
// page's). Set as each screen begins; the game itself never reads it.
enum class Screen : uint8_t { StartUp, Title, Menu, Options, CodeEntry, Intro, Play, End, Results, Credits };
extern Screen Showing;

// Every global of the game's files back to its value at the program's start.
void ResetState();

// Every global of the game's files as a value, to keep and put back (a checkpoint).
struct Memory {
  uint8_t levelNumber = 0;
  int16_t startLength = 0;
  bool collectMode = false, retraceSync = false;
  Screen showing = Screen::StartUp;
  int16_t menuCursor = 0, optionsCursor = 0;
  int16_t configValues[4] = {};
  uint8_t scoreDigits[10] = {};
  int32_t score = 0;
  int16_t sinTable[361] = {}, cosTable[361] = {};
  double headX = 0, headY = 0, baseX = 0, baseY = 0;
  int16_t trailX[1001] = {}, trailY[1001] = {};
  int16_t heading = 0, pickupIndex = 0, ceilingTicks = 0;
  uint16_t wormLength = 0;
  bool crashed = false, levelChange = false;
  int16_t growthTick = 0;
  uint16_t delayCount = 0;
  uint32_t playFrames = 0;
  uint32_t random = 0;
  bool operator==(const Memory&) const = default;
};
Memory SaveMemory();
void RestoreMemory(const Memory& kept);

}  // namespace game
