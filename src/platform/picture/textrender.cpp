/*
 * Draws a machine's text screen into pixels, a character cell at a time. RenderTextScreen packs
 * the palette into 32-bit colours, has RenderTextCell draw the cells into a temporary buffer and
 * splits that into RGB bytes. RenderTextCell only copies the colour values it is given, so its
 * caller chooses the pixel format.
 */
#include "platform/picture/textrender.h"

#include <vector>

#include "host/romfont.h"

namespace platform {
using namespace ::host;

const uint8_t kTextPalette[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                     {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                     {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                     {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

void RenderTextCell(const Machine& m, int row, int col, bool cursorOn, const uint32_t colours[16], uint32_t* out,
                    int pitch, int cellWidth) {
  const TextCell& cell = m.text[row][col];
  // The low four bits choose the text colour and the next three the background; bit 7 is ignored.
  // Both 0x1F and 0x9F give white on blue.
  const uint32_t fg = colours[cell.attribute & 15];
  const uint32_t bg = colours[(cell.attribute >> 4) & 7];
  const uint8_t* glyph = &kRomFont8x16[cell.character * 16];
  const bool lineGraphic = cell.character >= 0xC0 && cell.character <= 0xDF;
  // The BIOS cursor: an underline in the last two rows of the cell.
  const bool cursorHere = cursorOn && m.cursorVisible && row == m.cursorRow && col == m.cursorColumn;
  for (int y = 0; y < kCellHeight; ++y) {
    const bool underline = cursorHere && y >= 14;
    const uint8_t bits = underline ? 0xFF : glyph[y];
    uint32_t* p = out + static_cast<size_t>(y) * pitch;
    // Bit 7 is the leftmost pixel.
    for (int x = 0; x < 8; ++x) p[x] = (bits >> (7 - x)) & 1 ? fg : bg;
    // The cursor's underline fills the ninth column too. Line graphics repeat their eighth pixel
    // there, so that horizontal lines meet the next cell without a gap; other characters get
    // background.
    if (cellWidth > 8) p[8] = underline || (lineGraphic && (bits & 1)) ? fg : bg;
  }
}

void RenderTextScreen(const Machine& m, uint8_t* rgb, bool cursorOn) {
  // Cells as 0x00RRGGBB, then spread into bytes.
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i)
    colours[i] = uint32_t{kTextPalette[i][0]} << 16 | uint32_t{kTextPalette[i][1]} << 8 | kTextPalette[i][2];
  std::vector<uint32_t> pixels(static_cast<size_t>(kTextPixelWidth) * kTextPixelHeight);
  for (int row = 0; row < kTextRows; ++row)
    for (int col = 0; col < kTextColumns; ++col)
      RenderTextCell(m, row, col, cursorOn, colours,
                     pixels.data() + static_cast<size_t>(row) * kCellHeight * kTextPixelWidth + col * kCellWidth,
                     kTextPixelWidth);
  for (size_t i = 0; i < pixels.size(); ++i) {
    rgb[i * 3] = static_cast<uint8_t>(pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(pixels[i]);
  }
}

}  // namespace platform
