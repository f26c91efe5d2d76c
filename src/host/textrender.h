// textrender.h — the 80 x 25 text screen as a VGA shows it: 9 x 16 cells from the
// 8 x 16 ROM font (the ninth column repeats the eighth for C0h..DFh), 16 colours.
//
// Usage: RenderTextScreen(GetMachine(), rgb, cursorOn) fills 720 x 400 RGB pixels.
#pragma once

#include <cstdint>

#include "host/backend.h"

namespace host {

inline constexpr int kTextPixelWidth = 720;
inline constexpr int kTextPixelHeight = 400;

// The 16 text colours as 8-bit RGB.
extern const uint8_t kTextPalette[16][3];

void RenderTextScreen(const Machine& machine, uint8_t* rgb, bool cursorOn);

}  // namespace host
