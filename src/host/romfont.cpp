// The ROM font glyphs, one line per glyph in the generated .inc files.
#include "host/romfont.h"

namespace host {

const uint8_t kRomFont8x8[256 * 8] = {
#include "host/romfont/vga8x8.inc"
};

const uint8_t kRomFont8x16[256 * 16] = {
#include "host/romfont/vga8x16.inc"
};

}  // namespace host
