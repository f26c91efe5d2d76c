// menu.h — start-up, the configuration file and the main menu.
//
// Usage: RunProgram() is the whole program: StartUp() then MainMenu(), which ends
// the process only through QuitSequence, FatalStop or a runtime error.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "game/state.h"
#include "gfx/screen.h"
#include "gfx/text.h"
#include "host/host.h"
#include "keyboard/keyboard.h"

namespace game {

inline constexpr uint16_t KeyUp = 0x48E0;
inline constexpr uint16_t KeyDown = 0x50E0;
inline constexpr uint16_t KeyEnter = 0x1C0D;
inline constexpr uint16_t KeyLowerB = 0x3062;
inline constexpr uint16_t KeyUpperB = 0x3042;

extern int16_t MenuCursor;
extern int16_t ConfigValues[4];

[[noreturn]] void RunProgram();
// The program entered again at a resume point (host.h), its globals and blocks
// put back as they were there (RestoreProgram).
[[noreturn]] void ResumeProgram(host::ResumePoint where);
// Every global of the program (game/, gfx/, keyboard/) back to its start value,
// before RunProgram runs again in the same process on a machine powered on
// afresh. The blocks the old run held are the machine's to take back.
void ResetProgram();
// Every global of the program with the bytes of its blocks, as a value.
struct ProgramMemory {
  Memory game;
  gfx::Memory gfx;
  keyboard::Memory keyboard;
  bool operator==(const ProgramMemory&) const = default;
};
ProgramMemory SaveProgram();
// After ResetProgram and InitGraphics on a machine powered on afresh: the
// program as it was kept, its blocks taken again.
void RestoreProgram(const ProgramMemory& kept);
void StartUp();
void ReadConfiguration();
[[noreturn]] void MainMenu();
void DrawMainMenu(gfx::PageHandle page);
void StartGame();
// The stop for a data file the program can't read: text mode, the message
// lines, and the host's exit for a missing file, which names `file`.
[[noreturn]] void FatalStop(std::string_view file, std::initializer_list<std::string_view> lines);

}  // namespace game
