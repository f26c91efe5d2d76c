// textrender.h — the 80 x 25 text screen as a VGA shows it: 9 x 16 cells from the
// 8 x 16 ROM font (the ninth column repeats the eighth for C0h..DFh), 16 colours.
//
// Usage: RenderTextScreen(GetMachine(), rgb, cursorOn) fills 720 x 400 RGB pixels.
// RenderTextCell draws one cell as 9 x 16 32-bit pixels from the 16 colours
// given in the output's own format, for backends that redraw only the cells
// that changed.
#pragma once

#include <cstdint>

#include "host/machine.h"

namespace platform {
using namespace ::host;

inline constexpr int kTextPixelWidth = 720;
inline constexpr int kTextPixelHeight = 400;
inline constexpr int kCellWidth = 9, kCellHeight = 16;

// The 16 text colours as 8-bit RGB.
extern const uint8_t kTextPalette[16][3];

void RenderTextScreen(const Machine& machine, uint8_t* rgb, bool cursorOn);
// Cell (row, column) with its top left at `out`, rows `pitch` pixels apart.
// `cellWidth` 8 leaves the ninth column out, as a VGA in 8-dot mode shows text.
void RenderTextCell(const Machine& machine, int row, int column, bool cursorOn, const uint32_t colours[16],
                    uint32_t* out, int pitch, int cellWidth = kCellWidth);

}  // namespace platform
