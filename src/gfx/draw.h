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

// PutPixel and GetPixel do not clip. A pixel goes to offset 320*y + x when that
// offset lies in 0..63999 and is dropped otherwise (for y in 0..199 an x past
// an edge lands on the neighbouring row, as on DOS); GetPixel reads 0 there.
// Memory outside a page's 64000 bytes is never touched, whatever the input.
// A page that is not allocated takes nothing and reads 0. They are inline: the
// trail alone is thirteen thousand pixels a frame.
inline void PutPixel(int16_t x, int16_t y, uint8_t colour, PageHandle page) {
  const int32_t offset = int32_t{y} * kScreenWidth + x;
  if (static_cast<uint32_t>(offset) >= static_cast<uint32_t>(kPageBytes)) return;
  if (uint8_t* pixels = PageMemory(page)) pixels[offset] = colour;
}

inline uint16_t GetPixel(int16_t x, int16_t y, PageHandle page) {
  const int32_t offset = int32_t{y} * kScreenWidth + x;
  if (static_cast<uint32_t>(offset) >= static_cast<uint32_t>(kPageBytes)) return 0;
  const uint8_t* pixels = PageMemory(page);
  return pixels == nullptr ? 0 : pixels[offset];
}

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, PageHandle page);
void DrawRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, PageHandle page);
void DrawSpan(int16_t xa, int16_t xb, int16_t y, uint8_t colour, PageHandle page);
void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, PageHandle page);
void DrawCircle(int16_t cx, int16_t cy, int16_t r, uint8_t colour, PageHandle page);
void FillDisc(int16_t cx, int16_t cy, int16_t r, uint8_t colour, PageHandle page);

}  // namespace gfx
