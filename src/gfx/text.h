// text.h — bitmap text from the ROM fonts and a loaded font file.
//
// Usage: GetRomFonts() once; then for each string SetTextPos(x, y), a colour
// (SetTextColor or SetTextGradient: one colour per glyph row) and
// OutText(text, kind, page), which moves the cursor one line down. Kinds:
// 1 = ROM 8x8, 2 = ROM 8x16, 4 = the font of LoadFont (8x16). Styles by index:
// 0 slant, 1 bold, 2 underline, 3 strike-through. Strings are code page 437.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "gfx/screen.h"

namespace gfx {

inline constexpr uint8_t StyleSlant = 0;
inline constexpr uint8_t StyleBold = 1;
inline constexpr uint8_t StyleUnderline = 2;
inline constexpr uint8_t StyleStrike = 3;

extern uint8_t TextColors[16];
extern uint8_t TextStyles[4];
extern uint16_t TextCursorX;
extern uint16_t TextCursorY;

// Every global of gfx/ back to its start value (text, screen and palette); the
// blocks they pointed at are forgotten, not freed.
void ResetState();

// The globals of gfx/ as a value, with the bytes of the blocks they hold, to
// keep and put back (a checkpoint).
struct Memory {
  uint8_t textColors[16] = {}, textStyles[4] = {};
  uint16_t textCursorX = 0, textCursorY = 0;
  bool romFonts = false;          // GetRomFonts has run
  std::vector<uint8_t> font;      // the loaded font's block; empty: none
  size_t orphanedFonts = 0;       // blocks of earlier fonts, still held; their bytes are never read
  std::vector<uint8_t> pages[3];  // by PageHandle: the off-screen pages' bytes; empty: not allocated
  uint16_t rowOffset[200] = {};
  uint8_t savedPalette[768] = {};
  bool operator==(const Memory&) const = default;
};
Memory SaveMemory();
// After ResetState on a machine powered on afresh: the globals put back, each
// block taken from the heap again and filled (runtime error 203 when the heap
// refuses one, as for any of the program's blocks).
void RestoreMemory(const Memory& kept);
// The heap the blocks of `m` take.
size_t BlockBytes(const Memory& m);

void GetRomFonts();
void DrawGlyph(uint16_t x, uint16_t y, uint8_t code, uint8_t kind, PageHandle page);
void OutText(std::string_view text, uint8_t kind, PageHandle page);
void SetTextPos(uint16_t x, uint16_t y);
void SetTextStyle(uint8_t index, uint8_t value);
void SetTextColor(uint8_t colour);
void SetTextGradient(uint8_t first, uint8_t last);
bool LoadFont(std::string_view fileName);  // bold.fnt: the first 4096 bytes; false when fewer
void FreeFont();

}  // namespace gfx
