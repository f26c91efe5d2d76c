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

#include "gfx/memory.h"
#include "gfx/screen.h"

namespace gfx {

inline constexpr uint8_t StyleSlant = 0;
inline constexpr uint8_t StyleBold = 1;
inline constexpr uint8_t StyleUnderline = 2;
inline constexpr uint8_t StyleStrike = 3;

inline uint8_t (&TextColors)[16] = memory.TextColors;
inline uint8_t (&TextStyles)[4] = memory.TextStyles;
inline uint16_t& TextCursorX = memory.TextCursorX;
inline uint16_t& TextCursorY = memory.TextCursorY;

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
