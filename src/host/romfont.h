// romfont.h — the PC's ROM fonts: the 256 code page 437 glyphs at 8x8 and at
// 8x16.
//
// Usage: glyph c of the 8x16 font is kRomFont8x16[c * 16 .. c * 16 + 15], of the
// 8x8 font kRomFont8x8[c * 8 .. c * 8 + 7]; one byte per row, top row first,
// bit 7 the leftmost pixel. Glyph 0 is empty. The box-drawing glyphs touch the
// cell edges so that neighbouring cells join up. The data is generated into
// host/romfont/*.inc by tools/fonts/convert_psf.py (see tools/fonts/README.md).
#pragma once

#include <cstdint>

namespace host {

extern const uint8_t kRomFont8x8[256 * 8];
extern const uint8_t kRomFont8x16[256 * 16];

}  // namespace host
