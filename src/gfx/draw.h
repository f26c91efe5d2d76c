// draw.h — pixels, lines, rectangles, spans, boxes, circles and discs on a page.
//
// Usage: every call takes signed 16-bit coordinates, a palette index and, last,
// the target page: gfx::DrawLine(0, 0, 319, 199, 40, gfx::DrawPage).
// Rasterisation is part of the game (collisions read these exact pixels).
// Clipping: PutPixel, GetPixel and DrawCircle do not clip, DrawLine/DrawRect clip
// per pixel, DrawSpan/FillBox/FillDisc per span. Coordinate sums that overflow
// 16 bits stop the program with runtime error 215.
#pragma once

#include <cstdint>

#include "gfx/screen.h"

namespace gfx {

void PutPixel(int16_t x, int16_t y, uint8_t colour, PageHandle page);
uint16_t GetPixel(int16_t x, int16_t y, PageHandle page);
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, PageHandle page);
void DrawRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, PageHandle page);
void DrawSpan(int16_t xa, int16_t xb, int16_t y, uint8_t colour, PageHandle page);
void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, PageHandle page);
void DrawCircle(int16_t cx, int16_t cy, int16_t r, uint8_t colour, PageHandle page);
void FillDisc(int16_t cx, int16_t cy, int16_t r, uint8_t colour, PageHandle page);

}  // namespace gfx
