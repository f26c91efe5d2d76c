// state.h — the game's memory: every global of game/ as a field of one value.
//
// Usage: the program names each global as it always has (LevelNumber,
// Score, TrailX ...); each name is a reference to its field of `memory`, the
// one writable object of game/. Reset makes it Memory{} afresh, a checkpoint a
// copy of `memory`, and two memories compare with ==. LevelNumber is the
// level to be set up next, so while level n is played it holds n + 1.
//
// A new global is a field here (with its start value) and, where other files
// name it, a reference in its unit's header; a variable of its own in a file
// of game/, gfx/ or keyboard/ fails the build (cmake/CheckSources.cmake).
#pragma once

#include <cstdint>

namespace game {

// What the program is showing, for a text alternative of the picture (the
// page's). Set as each screen begins; the game itself never reads it.
enum class Screen : uint8_t { StartUp, Title, Menu, Options, CodeEntry, Intro, Play, End, Results, Credits };

// The random generator's state for a seed of 0, the one state xorshift can't
// leave (random.cpp).
inline constexpr uint32_t kZeroSeedState = 0x9E3779B9u;

struct Memory {
  // state.h: the settings and progress shared by the menus and play.
  uint8_t LevelNumber = 0;   // the level SetUpLevel sets up next
  int16_t StartLength = 0;   // difficulty: 10, 40 or 70
  bool CollectMode = false;  // pickups instead of growth
  bool RetraceSync = false;  // each frame waits for the retrace
  Screen Showing = Screen::StartUp;
  // menu.h, options.h
  int16_t MenuCursor = 0;
  int16_t ConfigValues[4] = {};
  int16_t OptionsCursor = 0;
  // score.h
  uint8_t ScoreDigits[10] = {};
  int32_t Score = 0;
  // motion.h
  int16_t SinTable[361] = {};
  int16_t CosTable[361] = {};
  double HeadX = 0, HeadY = 0;
  double BaseX = 0, BaseY = 0;
  int16_t TrailX[1001] = {};
  int16_t TrailY[1001] = {};
  int16_t Heading = 0;
  // collision.h, levels.h
  int16_t PickupIndex = 0;
  int16_t CeilingTicks = 0;
  // play.h
  uint16_t WormLength = 0;
  bool Crashed = false;
  bool LevelChange = false;
  int16_t GrowthTick = 0;
  uint16_t DelayCount = 0;
  uint32_t PlayFrames = 0;
  // random.cpp
  uint32_t RandomState = kZeroSeedState;
  bool operator==(const Memory&) const = default;
};

// Everything game/ holds; Memory{} is its value at the program's start.
extern Memory memory;

inline uint8_t& LevelNumber = memory.LevelNumber;
inline int16_t& StartLength = memory.StartLength;
inline bool& CollectMode = memory.CollectMode;
inline bool& RetraceSync = memory.RetraceSync;
inline Screen& Showing = memory.Showing;

}  // namespace game
