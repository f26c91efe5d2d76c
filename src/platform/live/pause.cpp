/*
 * Draws the host's notices straight into 32-bit output pixels. Both entry points darken their rows
 * first and write the text afterwards, so that the letters stay full white. Text is clipped pixel
 * by pixel, while the dimming relies on its caller for rows inside the picture.
 */
#include "platform/live/pause.h"

#include <algorithm>
#include <string_view>

#include "host/romfont.h"

namespace host {

namespace {

void Dim(uint32_t* pixels, int width, int top, int rows, int pitch, uint32_t opaque) {
  for (int y = top; y < top + rows; ++y) {
    uint32_t* row = pixels + static_cast<size_t>(y) * pitch;
    // The shift halves all four channels at once; the mask clears the bit each channel drops into
    // its neighbour (FFh gives 7Fh). Alpha is halved too, hence `opaque`.
    for (int x = 0; x < width; ++x) row[x] = ((row[x] >> 1) & 0x7F7F7F7Fu) | opaque;
  }
}

// `kText` in white at (left, top), each font pixel `scale` output pixels.
void Write(uint32_t* pixels, int width, int height, int pitch, std::string_view kText, int left, int top, int scale) {
  for (size_t i = 0; i < kText.size(); ++i) {
    const uint8_t* glyph = &kRomFont8x8[static_cast<uint8_t>(kText[i]) * 8];
    for (int gy = 0; gy < 8; ++gy)
      for (int gx = 0; gx < 8; ++gx) {
        if (!((glyph[gy] >> (7 - gx)) & 1)) continue;
        for (int sy = 0; sy < scale; ++sy)
          for (int sx = 0; sx < scale; ++sx) {
            const int x = left + (static_cast<int>(i) * 8 + gx) * scale + sx, y = top + gy * scale + sy;
            if (x >= 0 && x < width && y >= 0 && y < height) pixels[static_cast<size_t>(y) * pitch + x] = 0xFFFFFFFFu;
          }
      }
  }
}

}  // namespace

void DrawPauseSign(uint32_t* pixels, int width, int height, int pitch, uint32_t opaque) {
  if (!pixels || width <= 0 || height <= 0) return;
  Dim(pixels, width, 0, height, pitch, opaque);
  constexpr std::string_view kText = "PAUSED";
  const int textWidth = static_cast<int>(kText.size()) * 8;
  // At 640x400 this is min(5, 640 / 64) = 5: letters 40 pixels high, starting at (200, 180).
  const int scale = std::max(1, std::min(height / 80, width / (textWidth + 16)));
  Write(pixels, width, height, pitch, kText, (width - textWidth * scale) / 2, (height - 8 * scale) / 2, scale);
}

OverlayBand DrawOverlayLine(uint32_t* pixels, int width, int height, int pitch, uint32_t opaque,
                            std::string_view text) {
  if (!pixels || width <= 0 || height <= 0 || text.empty()) return {};
  const int scale = std::max(1, height / 200);
  // The 8 is a 4-pixel margin on either side: 320x200 fits 39 characters.
  const int fits = std::max(1, (width / scale - 8) / 8);
  if (static_cast<int>(text.size()) > fits) text = text.substr(0, static_cast<size_t>(fits));
  // Eight glyph rows with two spare above and below.
  const int band = std::min(height, 12 * scale);
  const int top = height - band;
  Dim(pixels, width, top, band, pitch, opaque);
  Write(pixels, width, height, pitch, text, 4 * scale, top + 2 * scale, scale);
  return {top, band};
}

}  // namespace host
