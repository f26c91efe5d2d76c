/*
 * Paints the machine's text cells into the caller's RGB buffer, which must hold 720 x 400 x 3 =
 * 864000 bytes; each pixel is written, so the buffer needs no clearing first.
 */
#include "host/textrender.h"

#include "host/romfont.h"

namespace host {

const uint8_t kTextPalette[16][3] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};

void RenderTextScreen(const Machine& m, uint8_t* rgb, bool cursorOn) {
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      const TextCell& cell = m.text[row][col];
      const uint8_t* fg = kTextPalette[cell.attribute & 15];
      // Bit 7 of the attribute is dropped, so a background is one of the first eight colours: 9Fh
      // gives white (15) on blue (1).
      const uint8_t* bg = kTextPalette[(cell.attribute >> 4) & 7];
      const uint8_t* glyph = &kRomFont8x16[cell.character * 16];
      const bool lineGraphic = cell.character >= 0xC0 && cell.character <= 0xDF;
      for (int y = 0; y < 16; ++y) {
        uint8_t bits = glyph[y];
        // The BIOS cursor: an underline in the last two rows of the cell.
        if (cursorOn && m.cursorVisible && row == m.cursorRow && col == m.cursorColumn && y >= 14) bits = 0xFF;
        for (int x = 0; x < 9; ++x) {
          bool ink = x < 8 ? (bits >> (7 - x)) & 1 : (lineGraphic && (bits & 1));
          // FFh in the glyph row inks the ninth column only for C0h..DFh; for other characters the
          // cursor bar would stop one pixel short.
          if (x == 8 && cursorOn && m.cursorVisible && row == m.cursorRow && col == m.cursorColumn && y >= 14) ink = true;
          const uint8_t* c = ink ? fg : bg;
          uint8_t* p = rgb + ((static_cast<size_t>(row) * 16 + y) * kTextPixelWidth + col * 9 + x) * 3;
          p[0] = c[0], p[1] = c[1], p[2] = c[2];
        }
      }
    }
  }
}

}  // namespace host
