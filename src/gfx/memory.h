// memory.h — the memory of gfx/: every global of text, screen and palette as
// a field of one value, the blocks they hold among them.
//
// Usage: the code names each global as it always has (TextColors, RowOffset,
// SavedPalette ...); each name is a reference to its field of `memory`, the one
// writable object of gfx/. Reset makes it Memory{} afresh, a checkpoint a copy, and
// two memories compare with ==.
//
// The screen pages and the font are blocks of the program's heap. Their bytes
// live here rather than behind a pointer, so that a copy of the memory holds
// them; the heap's accounting is the machine's (host::ReserveBlock), so a page
// the heap can't give still stops the program with runtime error 203.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gfx {

inline constexpr int kPageBytes = 64000;
inline constexpr size_t kFontBytes = 4096;

// A block of the heap held in the memory: its bytes while held, all zero
// otherwise (so two memories that hold the same compare equal).
template <size_t N>
struct Block {
  bool held = false;
  uint8_t bytes[N] = {};
  uint8_t* get() { return held ? bytes : nullptr; }
  // Not held, all zero (in place: a Block{} assigned passes through the stack).
  void Clear() {
    held = false;
    for (uint8_t& b : bytes) b = 0;
  }
  bool operator==(const Block&) const = default;
};

struct Memory {
  // text.h
  uint8_t TextColors[16] = {15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15};
  uint8_t TextStyles[4] = {};
  uint16_t TextCursorX = 0;
  uint16_t TextCursorY = 0;
  const uint8_t* RomFont8x8 = nullptr;  // set by GetRomFonts: the machine's ROM tables
  const uint8_t* RomFont8x16 = nullptr;
  Block<kFontBytes> FontData;  // the block of the last LoadFont; not held after FreeFont
  // Blocks of earlier LoadFont calls that were never freed. DOS kept them
  // reserved for good; we keep them reserved too (so the heap fills up the same
  // way), but hand them back at the next FreeFont instead of losing them. Their
  // bytes are never read, so only their number is kept.
  uint32_t OrphanedFonts = 0;
  // screen.h: DrawPage and BackgroundPage, at their PageHandle less one.
  Block<kPageBytes> OffscreenPages[2];
  uint16_t RowOffset[200] = {};  // RowOffset[y] = 320 * y, filled by InitGraphics
  // palette.h
  uint8_t SavedPalette[768] = {};  // entry i at 3i (red), 3i+1 (green), 3i+2 (blue), 0..63
  bool operator==(const Memory&) const = default;
};

// Everything gfx/ holds; Memory{} is its value at the program's start.
extern Memory memory;

// The heap the blocks of `m` take.
size_t BlockBytes(const Memory& m);

}  // namespace gfx
