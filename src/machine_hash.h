// machine_hash.h — the whole state in one canonical byte form, and its hash.
//
// Usage: MachineHash() is the hash of the run's state as it stands: the machine
// (host::Machine) and the program's whole memory (game::ProgramMemory). Two
// states have the same form exactly when every field holds the same value (a
// double the same bits), whatever build, process or platform made them (a
// page's state and a desktop's compare), since the form is fixed: every field
// in declaration order, integers little-endian at their own width (size_t at
// 64 bits), doubles as their bits, a key handler or a ROM font pointer as
// whether it is set, no padding.
//
//   const uint64_t h = MachineHash();   // after the program has run a while
#pragma once

#include <cstdint>
#include <string>

#include "game/menu.h"
#include "host/machine.h"

// The form's first bytes; a change of the form changes them.
inline constexpr std::string_view kMachineFormTag = "quorvane-machine-1";

std::string CanonicalBytes(const host::Machine& machine, const game::ProgramMemory& memory);
// The hash of CanonicalBytes: its 64-bit words in eight FNV-1a streams (64
// bits), word i in stream i mod 8, folded by FNV-1a with its length.
uint64_t MachineHash(const host::Machine& machine, const game::ProgramMemory& memory);
// The hash of the run's machine and the program's memory now.
uint64_t MachineHash();

// Each field of `v` given to `f` in the form's order, nested values field by
// field. The test of the form fills a value, visits it and checks that no byte
// outside its padding was left out.
template <class F>
void Fields(const host::TextCell& v, F&& f) {
  f(v.character), f(v.attribute);
}
template <class F>
void Fields(const host::ShiftState& v, F&& f) {
  f(v.shift), f(v.ctrl), f(v.alt), f(v.numLock), f(v.capsLock);
}
template <class F>
void Fields(const host::BiosKeyboard& v, F&& f) {
  f(v.buffer), f(v.head), f(v.count), f(v.pendingDosScan), f(v.shifts), f(v.leftShift), f(v.rightShift);
}
template <class F>
void Fields(const host::Machine& v, F&& f) {
  f(v.now), f(v.timeOfDayAtStart), f(v.menuLanguage), f(v.mode), f(v.display), f(v.dac), f(v.text);
  f(v.cursorRow), f(v.cursorColumn), f(v.textAttribute), f(v.cursorVisible), f(v.keyboard), f(v.keyVector);
  f(v.memoryLimit), f(v.memoryInUse);
}
template <class F>
void Fields(const game::Memory& v, F&& f) {
  f(v.LevelNumber), f(v.StartLength), f(v.CollectMode), f(v.RetraceSync), f(v.Showing);
  f(v.MenuCursor), f(v.ConfigValues), f(v.OptionsCursor), f(v.ScoreDigits), f(v.Score);
  f(v.SinTable), f(v.CosTable), f(v.HeadX), f(v.HeadY), f(v.BaseX), f(v.BaseY), f(v.TrailX), f(v.TrailY);
  f(v.Heading), f(v.PickupIndex), f(v.CeilingTicks), f(v.WormLength), f(v.Crashed), f(v.LevelChange);
  f(v.GrowthTick), f(v.DelayCount), f(v.PlayFrames), f(v.RandomState);
}
template <class F, size_t N>
void Fields(const gfx::Block<N>& v, F&& f) {
  f(v.held), f(v.bytes);
}
template <class F>
void Fields(const gfx::Memory& v, F&& f) {
  f(v.TextColors), f(v.TextStyles), f(v.TextCursorX), f(v.TextCursorY), f(v.RomFont8x8), f(v.RomFont8x16);
  f(v.FontData), f(v.OrphanedFonts), f(v.OffscreenPages), f(v.RowOffset), f(v.SavedPalette);
}
template <class F>
void Fields(const keyboard::Memory& v, F&& f) {
  f(v.KeyTable), f(v.SavedKeyVector);
}
template <class F>
void Fields(const game::ProgramMemory& v, F&& f) {
  f(v.game), f(v.gfx), f(v.keyboard);
}
