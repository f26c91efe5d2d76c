// Bitmap text: glyphs of 8-pixel-wide fonts drawn pixel by pixel with PutPixel,
// one colour per glyph row, four style flags and a cursor that moves one line
// down after each string.
#include "gfx/text.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/draw.h"
#include "gfx/palette.h"
#include "host/host.h"
#include "host/romfont.h"

namespace gfx {

uint8_t TextColors[16] = {15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15};
uint8_t TextStyles[4];
uint16_t TextCursorX;
uint16_t TextCursorY;

namespace {

constexpr size_t kFontBytes = 4096;

const uint8_t* RomFont8x8 = nullptr;  // set by GetRomFonts
const uint8_t* RomFont8x16 = nullptr;
uint8_t* FontData = nullptr;  // the block of the last LoadFont; nullptr after FreeFont

// Blocks of earlier LoadFont calls that were never freed. DOS kept them
// reserved for good; we keep them reserved too (so the heap fills up the same
// way), but hand them back at the next FreeFont instead of losing them.
std::vector<void*> OrphanedFonts;

}  // namespace

void ResetState() {
  std::memset(TextColors, 15, sizeof TextColors);
  std::memset(TextStyles, 0, sizeof TextStyles);
  TextCursorX = TextCursorY = 0;
  RomFont8x8 = RomFont8x16 = nullptr;
  FontData = nullptr;
  OrphanedFonts.clear();
  std::memset(RowOffset, 0, sizeof RowOffset);
  std::fill(std::begin(detail::OffscreenPages), std::end(detail::OffscreenPages), nullptr);
  std::memset(SavedPalette, 0, sizeof SavedPalette);
}

Memory SaveMemory() {
  Memory m;
  std::memcpy(m.textColors, TextColors, sizeof TextColors);
  std::memcpy(m.textStyles, TextStyles, sizeof TextStyles);
  m.textCursorX = TextCursorX, m.textCursorY = TextCursorY;
  m.romFonts = RomFont8x16 != nullptr;
  if (FontData != nullptr) m.font.assign(FontData, FontData + kFontBytes);
  m.orphanedFonts = OrphanedFonts.size();
  for (PageHandle page : {DrawPage, BackgroundPage})
    if (const uint8_t* bytes = detail::OffscreenPages[page]) m.pages[page].assign(bytes, bytes + kPageBytes);
  std::memcpy(m.rowOffset, RowOffset, sizeof RowOffset);
  std::memcpy(m.savedPalette, SavedPalette, sizeof SavedPalette);
  return m;
}

void RestoreMemory(const Memory& kept) {
  std::memcpy(TextColors, kept.textColors, sizeof TextColors);
  std::memcpy(TextStyles, kept.textStyles, sizeof TextStyles);
  TextCursorX = kept.textCursorX, TextCursorY = kept.textCursorY;
  if (kept.romFonts) GetRomFonts();
  auto take = [](const std::vector<uint8_t>& bytes, size_t size) {
    auto* block = static_cast<uint8_t*>(host::AllocateBlock(size));
    if (block == nullptr) host::RuntimeError(203, "out of memory for a kept block");
    std::memset(block, 0, size);
    std::memcpy(block, bytes.data(), std::min(bytes.size(), size));
    return block;
  };
  for (size_t i = 0; i < kept.orphanedFonts; ++i) OrphanedFonts.push_back(take({}, kFontBytes));
  if (!kept.font.empty()) FontData = take(kept.font, kFontBytes);
  for (PageHandle page : {DrawPage, BackgroundPage})
    if (!kept.pages[page].empty()) detail::OffscreenPages[page] = take(kept.pages[page], kPageBytes);
  std::memcpy(RowOffset, kept.rowOffset, sizeof RowOffset);
  std::memcpy(SavedPalette, kept.savedPalette, sizeof SavedPalette);
}

size_t BlockBytes(const Memory& m) {
  size_t bytes = (m.orphanedFonts + (m.font.empty() ? 0 : 1)) * kFontBytes;
  for (const std::vector<uint8_t>& page : m.pages) bytes += page.empty() ? 0 : kPageBytes;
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
  RomFont8x16 = host::kRomFont8x16;
  RomFont8x8 = host::kRomFont8x8;
}

void DrawGlyph(uint16_t x, uint16_t y, uint8_t code, uint8_t kind, PageHandle page) {
  const uint8_t* source;
  unsigned rows;
  switch (kind) {
    case 1: source = RomFont8x8, rows = 8; break;
    case 2: source = RomFont8x16, rows = 16; break;
    case 4: source = FontData, rows = 16; break;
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
  uint8_t* const memory = PageMemory(page);
  const bool onPage = memory != nullptr && x <= kScreenWidth - 16 && y <= kScreenHeight - rows;
  auto plot = [&](uint16_t px, uint16_t py, uint8_t colour) {
    if (onPage) {
      memory[py * kScreenWidth + px] = colour;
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
  if (FontData != nullptr) OrphanedFonts.push_back(FontData);
  FontData = static_cast<uint8_t*>(host::AllocateBlock(kFontBytes));
  if (FontData == nullptr) host::RuntimeError(203, "out of memory for a font");
  // The block's content is undefined after a failed load; zero keeps it harmless.
  std::memset(FontData, 0, kFontBytes);

  std::ifstream file(host::DataFile(fileName), std::ios::binary);
  if (!file) return false;
  file.read(reinterpret_cast<char*>(FontData), kFontBytes);
  // Fewer than 4096 bytes counts as a read error; bytes after them are ignored.
  return static_cast<size_t>(file.gcount()) == kFontBytes;
}

void FreeFont() {
  host::FreeBlock(FontData);
  // Forgotten so that kind 4 draws nothing until the next LoadFont, instead of
  // reading freed memory.
  FontData = nullptr;
  for (void* block : OrphanedFonts) host::FreeBlock(block);
  OrphanedFonts.clear();
}

}  // namespace gfx
