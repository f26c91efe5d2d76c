// textinput.h — one short line of text typed straight onto a page.
//
// Usage: SetTextPos(x, y); SetTextColor(c); std::string s = ReadTextLine(2, VgaScreen, 4);
// Keys come from ReadKeyRaw; Backspace deletes, Enter ends, nothing cancels.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/screen.h"

namespace gfx {

std::string ReadTextLine(uint8_t kind, PageHandle page, int16_t maxLength);

}  // namespace gfx
