// Placeholder glyph data until the converted fonts land.
#include "host/romfont.h"

namespace host {
const uint8_t kRomFont8x8[256 * 8] = {};
const uint8_t kRomFont8x16[256 * 16] = {};
}  // namespace host
