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

}  // namespace game
