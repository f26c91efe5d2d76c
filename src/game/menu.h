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

inline int16_t& MenuCursor = memory.MenuCursor;
inline int16_t (&ConfigValues)[4] = memory.ConfigValues;

[[noreturn]] void RunProgram();
// The program entered again at a resume point (host.h), its globals and blocks
// put back as they were there (RestoreProgram).
[[noreturn]] void ResumeProgram(host::ResumePoint where);
// The program's memory (game/, gfx/, keyboard/) back to its start value, one
// assignment a module, before RunProgram runs again in the same process on a
// machine powered on afresh (which takes back the heap the old run held).
void ResetProgram();
// The program's whole memory, its blocks' bytes among it: the three modules'
// values, each the only writable object of its module (the build checks it).
struct ProgramMemory {
  Memory game;
  gfx::Memory gfx;
  keyboard::Memory keyboard;
  bool operator==(const ProgramMemory&) const = default;
};
ProgramMemory SaveProgram();
// After InitGraphics on a machine powered on afresh: the program as it was
// kept, every field assigned (no ResetProgram needed first). The machine's own copy (host::RestoreMachine) brings
// back the heap's accounting of its blocks.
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
