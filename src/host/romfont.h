// romfont.h — the PC's ROM fonts: 256 code page 437 glyphs of 8x8 and of 8x16.
//
// Usage: glyph c of the 8x16 font is kRomFont8x16[c * 16 .. c * 16 + 15], one byte
// per row, top row first, bit 7 the leftmost pixel.
#pragma once

#include <cstdint>

namespace host {

extern const uint8_t kRomFont8x8[256 * 8];
extern const uint8_t kRomFont8x16[256 * 16];

}  // namespace host
