// menu.h — start-up, the configuration file and the main menu.
//
// Usage: RunProgram() is the whole program: StartUp() then MainMenu(), which ends
// the process only through QuitSequence, FatalStop or a runtime error.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "gfx/screen.h"

namespace game {

inline constexpr uint16_t KeyUp = 0x48E0;
inline constexpr uint16_t KeyDown = 0x50E0;
inline constexpr uint16_t KeyEnter = 0x1C0D;
inline constexpr uint16_t KeyLowerB = 0x3062;
inline constexpr uint16_t KeyUpperB = 0x3042;

extern int16_t MenuCursor;
extern int16_t ConfigValues[4];

[[noreturn]] void RunProgram();
// Every global of the program (game/, gfx/, keyboard/) back to its start value,
// before RunProgram runs again in the same process on a machine powered on
// afresh. The blocks the old run held are the machine's to take back.
void ResetProgram();
void StartUp();
void ReadConfiguration();
[[noreturn]] void MainMenu();
void DrawMainMenu(gfx::PageHandle page);
void StartGame();
// The stop for a data file the program can't read: text mode, the message
// lines, and the host's exit for a missing file, which names `file`.
[[noreturn]] void FatalStop(std::string_view file, std::initializer_list<std::string_view> lines);

}  // namespace game
