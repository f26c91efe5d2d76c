// Placeholder until the bitmap text lands.
#include "gfx/text.h"

namespace gfx {
uint8_t TextColors[16] = {15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15};
uint8_t TextStyles[4];
uint16_t TextCursorX, TextCursorY;
void SetTextPos(uint16_t x, uint16_t y) { TextCursorX = x, TextCursorY = y; }
void SetTextStyle(uint8_t index, uint8_t value) { TextStyles[index & 3] = value; }
}  // namespace gfx
