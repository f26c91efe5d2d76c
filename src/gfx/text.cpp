// Bitmap text: glyphs of 8-pixel-wide fonts drawn pixel by pixel with PutPixel,
// one colour per glyph row, four style flags and a cursor that moves one line
// down after each string.
#include "gfx/text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/draw.h"
#include "gfx/palette.h"
#include "host/host.h"

namespace gfx {

Memory memory;

namespace {

const uint8_t*& RomFont8x8 = memory.RomFont8x8;
const uint8_t*& RomFont8x16 = memory.RomFont8x16;
Block<kFontBytes>& FontData = memory.FontData;
uint32_t& OrphanedFonts = memory.OrphanedFonts;

}  // namespace

size_t BlockBytes(const Memory& m) {
  size_t bytes = (m.OrphanedFonts + (m.FontData.held ? 1 : 0)) * kFontBytes;
  for (const Block<kPageBytes>& page : m.OffscreenPages) bytes += page.held ? kPageBytes : 0;
  return bytes;
}

namespace {

// The runtime's overflow check on an unsigned 16-bit coordinate sum.
uint16_t Sum(uint16_t a, size_t b) {
  const size_t s = a + b;
  if (s > 0xFFFF) host::RuntimeError(215, "arithmetic overflow in a text coordinate");
  return static_cast<uint16_t>(s);
}

// PutPixel works on signed coordinates. A text coordinate above 32767 lies far
// off the page; it is dropped rather than wrapped round to a negative value,
// which PutPixel could turn into an offset inside the page.
void Plot(uint16_t x, uint16_t y, uint8_t colour, PageHandle page) {
  if (x > 0x7FFF || y > 0x7FFF) return;
  PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour, page);
}

bool StyleOn(uint8_t index) {
  // Slant takes any non-zero value; the others only exactly 1.
  return index == StyleSlant ? TextStyles[index] != 0 : TextStyles[index] == 1;
}

}  // namespace

void GetRomFonts() {
  RomFont8x16 = host::RomFontTable(16);
  RomFont8x8 = host::RomFontTable(8);
}

void DrawGlyph(uint16_t x, uint16_t y, uint8_t code, uint8_t kind, PageHandle page) {
  const uint8_t* source;
  unsigned rows;
  switch (kind) {
    case 1: source = RomFont8x8, rows = 8; break;
    case 2: source = RomFont8x16, rows = 16; break;
    case 4: source = FontData.get(), rows = 16; break;
    default: return;
  }
  // No fonts fetched yet, or no font loaded: nothing to draw from.
  if (source == nullptr) return;
  const uint8_t* glyph = source + static_cast<size_t>(code) * rows;
  const bool slant = StyleOn(StyleSlant), bold = StyleOn(StyleBold);
  const bool underline = StyleOn(StyleUnderline), strike = StyleOn(StyleStrike);
  const unsigned underlineRow = rows - 1, strikeRow = rows == 8 ? 4 : 7;
  // A glyph box wholly on the page (8 columns, up to 7 more of slant and 1 of
  // bold) has every pixel on it: those go straight into the page's bytes, in
  // the same order. Any other glyph plots each pixel by the page rule.
  uint8_t* const pixels = PageMemory(page);
  const bool onPage = pixels != nullptr && x <= kScreenWidth - 16 && y <= kScreenHeight - rows;
  auto plot = [&](uint16_t px, uint16_t py, uint8_t colour) {
    if (onPage) {
      pixels[py * kScreenWidth + px] = colour;
    } else {
      Plot(px, py, colour, page);
    }
  };

  for (unsigned i = 0; i < 8; ++i) {
    for (unsigned r = 0; r < rows; ++r) {
      if ((glyph[r] >> (7 - i) & 1) == 0) continue;
      const uint8_t colour = TextColors[rows == 16 ? r : 2 * r];
      uint16_t px = Sum(x, i);
      if (slant) px = Sum(px, (rows - 1 - r) / 2);
      const uint16_t py = Sum(y, r);
      plot(px, py, colour);
      if (bold) plot(Sum(px, 1), py, colour);
    }
    // The lines take the table entry of their own row number, also for the
    // 8-row kinds (underline in entry 7, a colour no glyph row of theirs has).
    // Drawn after the column's glyph pixels, so they cover them.
    if (underline) plot(Sum(x, i), Sum(y, underlineRow), TextColors[underlineRow]);
    if (strike) plot(Sum(x, i), Sum(y, strikeRow), TextColors[strikeRow]);
  }
}

void OutText(std::string_view text, uint8_t kind, PageHandle page) {
  if (text.empty()) return;
  for (size_t k = 0; k < text.size(); ++k)
    DrawGlyph(Sum(TextCursorX, 8 * k), TextCursorY, static_cast<uint8_t>(text[k]), kind, page);
  // The line advance is not checked for overflow; it wraps.
  if (kind == 1) TextCursorY = static_cast<uint16_t>(TextCursorY + 8);
  if (kind == 2 || kind == 4) TextCursorY = static_cast<uint16_t>(TextCursorY + 16);
}

void SetTextPos(uint16_t x, uint16_t y) {
  TextCursorX = x;
  TextCursorY = y;
}

// Callers pass 0..3; anything else is ignored here instead of writing past the table.
void SetTextStyle(uint8_t index, uint8_t value) {
  if (index < 4) TextStyles[index] = value;
}

void SetTextColor(uint8_t colour) { std::memset(TextColors, colour, sizeof TextColors); }

void SetTextGradient(uint8_t first, uint8_t last) {
  // Entry i is first + i * (last - first) / 16 rounded to nearest, halves to
  // even. Every value is a multiple of 1/16, so this integer form gives the
  // same entries as the floating-point one, without depending on its rounding mode.
  const int difference = last - first;
  for (int i = 0; i < 16; ++i) {
    const int sixteenths = 16 * first + i * difference;  // never negative
    int value = sixteenths / 16;
    const int rest = sixteenths % 16;
    if (rest > 8 || (rest == 8 && value % 2 == 1)) ++value;
    TextColors[i] = static_cast<uint8_t>(value);
  }
}

bool LoadFont(std::string_view fileName) {
  if (FontData.held) ++OrphanedFonts;
  FontData.Clear();
  if (!host::ReserveBlock(kFontBytes)) host::RuntimeError(203, "out of memory for a font");
  // The block's content is undefined after a failed load; zero keeps it harmless.
  FontData.held = true;

  std::FILE* file = host::OpenDataFile(fileName);
  if (!file) return false;
  // Fewer than 4096 bytes counts as a read error; bytes after them are ignored.
  const size_t read = std::fread(FontData.bytes, 1, kFontBytes, file);
  std::fclose(file);
  return read == kFontBytes;
}

void FreeFont() {
  // Forgotten so that kind 4 draws nothing until the next LoadFont, instead of
  // reading freed memory.
  if (FontData.held) host::ReleaseBlock(kFontBytes);
  FontData.Clear();
  host::ReleaseBlock(OrphanedFonts * kFontBytes);
  OrphanedFonts = 0;
}

}  // namespace gfx
