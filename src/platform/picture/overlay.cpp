/*
 * Draws text over a finished picture in a 32-bit pixel buffer: a pause sign, a wrapped notice
 * along the bottom, a small line near the top right corner and a full menu. Each drawing first
 * darkens the pixels already there and then writes glyphs of the 8 x 8 ROM font, enlarged by a
 * whole factor taken from the output's size. Placement is worked out apart from drawing for the
 * notice and the corner, so a caller can learn the area without touching pixels. The menu's hit
 * test repeats the panel's arithmetic, and the two have to agree. Nothing is kept between calls.
 */
#include "platform/picture/overlay.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "host/romfont.h"

namespace platform {
using namespace ::host;

namespace {

// Halves all four bytes of a pixel in one shift; the mask drops the bit that each byte would pass
// to the top of the one below it, and `opaque` puts the alpha back. It works in place, so a second
// pass over the same pixels darkens them again. Nothing is clipped here: the caller passes a
// rectangle inside the buffer.
void Dim(uint32_t* pixels, int width, int top, int rows, int pitch, uint32_t opaque) {
  for (int y = top; y < top + rows; ++y) {
    uint32_t* row = pixels + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < width; ++x) row[x] = ((row[x] >> 1) & 0x7F7F7F7Fu) | opaque;
  }
}

// `kText` at (left, top) in `colour` (white unless told), each font pixel `scale` output pixels.
void Write(uint32_t* pixels, int width, int height, int pitch, std::string_view kText, int left, int top, int scale,
           uint32_t colour = 0xFFFFFFFFu) {
  for (size_t i = 0; i < kText.size(); ++i) {
    // The cast keeps characters above 127 from becoming a negative index. A glyph is 8 bytes, one
    // for each row, so 'A' (65) starts at byte 520.
    const uint8_t* glyph = &kRomFont8x8[static_cast<uint8_t>(kText[i]) * 8];
    for (int gy = 0; gy < 8; ++gy)
      for (int gx = 0; gx < 8; ++gx) {
        // The top bit is the leftmost pixel. Clear bits are skipped, so the background shows
        // through.
        if (!((glyph[gy] >> (7 - gx)) & 1)) continue;
        for (int sy = 0; sy < scale; ++sy)
          for (int sx = 0; sx < scale; ++sx) {
            const int x = left + (static_cast<int>(i) * 8 + gx) * scale + sx, y = top + gy * scale + sy;
            // Clipping is by single output pixel, so text may start or end outside the picture.
            if (x >= 0 && x < width && y >= 0 && y < height) pixels[static_cast<size_t>(y) * pitch + x] = colour;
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
  // The 16 leaves a cell free on either side of the word. At 640 x 480 the height gives 6 and the
  // width 10, so the scale is 6 and the 288 x 48 text lands at (176, 216).
  const int scale = std::max(1, std::min(height / 80, width / (textWidth + 16)));
  Write(pixels, width, height, pitch, kText, (width - textWidth * scale) / 2, (height - 8 * scale) / 2, scale);
}

namespace {

// A notice's lines: 2 font pixels above the first, 10 from one line to the next.
struct OverlayLayout {
  int scale = 1;
  std::vector<std::string_view> lines;
  OverlayBand band;
};

// `text` cut at its blanks into lines of at most `fits` characters, at most `most` of them.
std::vector<std::string_view> Wrap(std::string_view text, size_t fits, size_t most) {
  // The lines are views into the caller's text, which has to outlive them. Text left over after
  // `most` lines is dropped.
  std::vector<std::string_view> lines;
  while (!text.empty() && lines.size() < most) {
    // The search includes index `fits` itself, so a word ending exactly at the limit stays whole.
    size_t cut = text.size() <= fits ? text.size() : text.rfind(' ', fits);
    // Without a usable blank the word is broken at the limit, which also makes every turn take at
    // least one character. With `fits` 2, "AB CDE" becomes "AB", "CD", "E".
    if (cut == std::string_view::npos || cut == 0) cut = std::min(fits, text.size());
    lines.push_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return lines;
}

OverlayLayout LayOut(int width, int height, std::string_view text) {
  OverlayLayout o;
  if (width <= 0 || height <= 0 || text.empty()) return o;
  o.scale = std::max(1, height / 200);
  // The 8 taken off is a margin of 4 font pixels on each side. At 640 x 400 the scale is 2, which
  // gives 39 characters to a line and at most 19 lines.
  const size_t fits = static_cast<size_t>(std::max(1, (width / o.scale - 8) / 8));
  const size_t most = static_cast<size_t>(std::max(1, (height / o.scale - 2) / 10));
  o.lines = Wrap(text, fits, most);
  const int band = std::min(height, (2 + 10 * static_cast<int>(o.lines.size())) * o.scale);
  o.band = {height - band, band};
  return o;
}

}  // namespace

// Uses the same layout as DrawOverlayLine, so it is the band that call darkens for the same size
// and text.
OverlayBand OverlayBandOf(int width, int height, std::string_view text) { return LayOut(width, height, text).band; }

OverlayBand DrawOverlayLine(uint32_t* pixels, int width, int height, int pitch, uint32_t opaque,
                            std::string_view text) {
  if (!pixels) return {};
  const OverlayLayout o = LayOut(width, height, text);
  if (o.lines.empty()) return {};
  Dim(pixels, width, o.band.y, o.band.h, pitch, opaque);
  for (size_t i = 0; i < o.lines.size(); ++i)
    Write(pixels, width, height, pitch, o.lines[i], 4 * o.scale, o.band.y + (2 + 10 * static_cast<int>(i)) * o.scale,
          o.scale);
  return o.band;
}

CornerBox CornerBoxOf(int width, int height, std::string_view text) {
  if (width <= 0 || height <= 0 || text.empty()) return {};
  const int scale = std::max(1, height / 200);
  // Two font pixels of margin around the text, two more to the picture's
  // right edge; its top under the game's score band (the top 15 of 200 rows)
  // and the wall's edge below it, so that the score stays in sight.
  const int w = std::min(width, (static_cast<int>(text.size()) * 8 + 4) * scale);
  // 8 rows of glyph and the 2 font pixels of margin above and below. At 640 x 400 a four-character
  // text gets a 72 x 24 box at (564, 40).
  const int h = std::min(height, 12 * scale);
  return {std::max(0, width - w - 2 * scale), std::max(0, std::min(height * 20 / 200, height - h)), w, h};
}

CornerBox DrawCornerText(uint32_t* pixels, int width, int height, int pitch, uint32_t opaque, std::string_view text) {
  const CornerBox box = CornerBoxOf(width, height, text);
  if (!pixels || box.w <= 0) return {};
  const int scale = std::max(1, height / 200);
  // A quarter of the picture's brightness, as the menu's panel: read over any wall.
  Dim(pixels + box.x, box.w, box.y, box.h, pitch, opaque);
  Dim(pixels + box.x, box.w, box.y, box.h, pitch, opaque);
  Write(pixels, width, height, pitch, text, box.x + 2 * scale, box.y + 2 * scale, scale);
  return box;
}

void DrawMenuPanel(uint32_t* pixels, int width, int height, int pitch, uint32_t opaque, const MenuPicture& menu,
                   const uint8_t shifts[3]) {
  if (!pixels || width <= 0 || height <= 0) return;
  // Two passes leave about a quarter of the brightness: 255 becomes 127, then 63.
  Dim(pixels, width, 0, height, pitch, opaque);
  Dim(pixels, width, 0, height, pitch, opaque);
  // Whole steps of the font, 40 columns and 20 lines of 10 font pixels at the least.
  const int scale = std::max(1, std::min(width / 320, height / 200));
  // The layout counts in text lines. At 640 x 400 the scale is 2, with 40 columns and 20 lines of
  // 20 output rows; MenuRowAt has to derive the same values.
  const int columns = width / scale / 8, lines = height / scale / 10;
  const int line = 10 * scale, left = 2 * 8 * scale;
  const size_t fits = static_cast<size_t>(std::max(1, columns - 4));
  auto cut = [&](std::string_view text, size_t most) { return text.substr(0, std::min(text.size(), most)); };
  Write(pixels, width, height, pitch, cut(menu.title, fits), left, line, scale);
  const std::vector<std::string_view> footer = Wrap(menu.footer, fits, static_cast<size_t>(std::max(0, lines / 4)));
  // The rows between the title and the footer, the stretch around the chosen one.
  const int per = std::max(1, menu.rowLines);
  // The 4 lines set aside are the one above the title, the title, a blank below it and the bottom
  // one; a footer takes its own lines and a blank before it. With 20 lines and a one-line footer
  // 14 are free, room for 7 rows of two lines.
  const int free = std::max(1, lines - 4 - static_cast<int>(footer.size()) - (footer.empty() ? 0 : 1));
  const int shown = std::max(1, free / per);
  const int rows = static_cast<int>(menu.rows.size());
  // Keeps the chosen row near the middle, without scrolling past either end. With 20 rows and 7
  // shown, row 10 starts the stretch at 7 and row 19 at 13.
  const int first = std::clamp(menu.selected - shown / 2, 0, std::max(0, rows - shown));
  // A picture as high as its row's lines, in the game's proportions (16:10), the text beside it.
  const bool pictures = !menu.pictures.empty();
  const int pictureHeight = per * line - 2 * scale, pictureWidth = pictureHeight * 16 / 10;
  const int textLeft = pictures ? left + pictureWidth + 8 * scale : left;
  const size_t textFits = pictures ? static_cast<size_t>(std::max(1, (width - textLeft) / (8 * scale) - 2)) : fits;
  // Greys have equal channels, so they look the same in any channel order.
  constexpr uint32_t kRow = 0xFFC0C0C0u, kBar = 0xFF505050u;
  for (int i = first; i < std::min(rows, first + shown); ++i) {
    const int top = (3 + (i - first) * per) * line;
    // The bar starts one font pixel above the text and is exactly `per` lines high, so the bars of
    // neighbouring rows meet without a gap, which MenuRowAt's division relies on.
    if (i == menu.selected)
      for (int y = top - scale; y < std::min(height, top + (per * 10 - 1) * scale); ++y)
        std::fill_n(pixels + static_cast<size_t>(y) * pitch + left - 4 * scale,
                    std::max(0, width - 2 * left + 8 * scale), kBar | opaque);
    const uint32_t colour = i == menu.selected ? 0xFFFFFFFFu : kRow | opaque;
    std::string_view text = menu.rows[static_cast<size_t>(i)];
    for (int l = 0; l < per && !text.empty(); ++l) {
      // The last line of a row takes all that remains, so a row never writes below its own height.
      const size_t end = l + 1 < per ? text.find('\n') : std::string_view::npos;
      Write(pixels, width, height, pitch, cut(text.substr(0, end), textFits), textLeft, top + l * line, scale, colour);
      text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    const Thumbnail* t = pictures && static_cast<size_t>(i) < menu.pictures.size()
                             ? menu.pictures[static_cast<size_t>(i)].get()
                             : nullptr;
    // A row whose picture is missing or has too few bytes for its size keeps its text and leaves
    // the place empty.
    if (!t || t->width <= 0 || t->height <= 0 || t->rgb.size() < static_cast<size_t>(t->width) * t->height * 3)
      continue;
    // Scaled by picking the nearest of its pixels.
    const int y0 = top - scale;
    for (int y = 0; y < pictureHeight && y0 + y < height; ++y) {
      // The index stays below the picture's height because `y` is below `pictureHeight`: 200
      // source rows shown in 36 end at row 194.
      const uint8_t* in = t->rgb.data() + static_cast<size_t>(y * t->height / pictureHeight) * t->width * 3;
      uint32_t* out = pixels + static_cast<size_t>(y0 + y) * pitch + left;
      for (int x = 0; x < pictureWidth && left + x < width; ++x) {
        const uint8_t* px = in + static_cast<size_t>(x * t->width / pictureWidth) * 3;
        out[x] = opaque | uint32_t{px[0]} << shifts[0] | uint32_t{px[1]} << shifts[1] | uint32_t{px[2]} << shifts[2];
      }
    }
  }
  for (size_t i = 0; i < footer.size(); ++i)
    Write(pixels, width, height, pitch, footer[i], left,
          (lines - 1 - static_cast<int>(footer.size()) + static_cast<int>(i)) * line, scale, kRow | opaque);
}

// Returns the index into `menu.rows` at an output position, or -1 outside the rows shown. `menu`
// needs the same selection, footer and `rowLines` as when drawn, since these decide which row
// comes first.
int MenuRowAt(int width, int height, const MenuPicture& menu, int x, int y) {
  if (width <= 0 || height <= 0) return -1;
  // DrawMenuPanel's layout.
  const int scale = std::max(1, std::min(width / 320, height / 200));
  const int columns = width / scale / 8, lines = height / scale / 10;
  const int line = 10 * scale, left = 2 * 8 * scale;
  const size_t fits = static_cast<size_t>(std::max(1, columns - 4));
  const size_t footer = Wrap(menu.footer, fits, static_cast<size_t>(std::max(0, lines / 4))).size();
  // A slot's row is two lines high.
  const int per = std::max(1, menu.rowLines);
  const int shown = std::max(1, std::max(1, lines - 4 - static_cast<int>(footer) - (footer == 0 ? 0 : 1)) / per);
  const int rows = static_cast<int>(menu.rows.size());
  const int first = std::clamp(menu.selected - shown / 2, 0, std::max(0, rows - shown));
  // These are the left and right ends of the chosen row's bar, so a row answers across the bar's
  // full width.
  if (x < left - 4 * scale || x >= width - left + 4 * scale) return -1;
  const int from = 3 * line - scale;  // the first row's bar
  // Needed before the division, which rounds toward zero and would count positions just above the
  // first row as part of it.
  if (y < from) return -1;
  // At 640 x 400 with two-line rows the first bar starts at 58 and each is 40 high, so `y` 100 is
  // the second row shown.
  const int i = first + (y - from) / (per * line);
  return i < std::min(rows, first + shown) ? i : -1;
}

}  // namespace platform
