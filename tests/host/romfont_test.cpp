// Sanity of the ROM font data: blanks where the PC has blanks, no glyph lent to
// another code, box pieces that join up with their neighbours, block elements
// that fill their half of the cell.
#include "host/romfont.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

struct Font {
  const char* name;
  const uint8_t* data;
  int height;
  const uint8_t* Glyph(int c) const { return data + c * height; }
  uint8_t Row(int c, int y) const { return Glyph(c)[y]; }
  // Bit y set when the glyph has ink in column x of row y.
  uint32_t Column(int c, int x) const {
    uint32_t bits = 0;
    for (int y = 0; y < height; ++y) bits |= static_cast<uint32_t>((Row(c, y) >> (7 - x)) & 1) << y;
    return bits;
  }
  bool Empty(int c) const {
    for (int y = 0; y < height; ++y)
      if (Row(c, y) != 0) return false;
    return true;
  }
};

const Font kFonts[] = {{"8x8", host::kRomFont8x8, 8}, {"8x16", host::kRomFont8x16, 16}};

TEST(RomFont, OnlyNulSpaceAndNoBreakSpaceAreBlank) {
  for (const Font& f : kFonts) {
    SCOPED_TRACE(f.name);
    for (int c = 0; c < 256; ++c) {
      const bool blank = c == 0x00 || c == 0x20 || c == 0xFF;
      EXPECT_EQ(f.Empty(c), blank) << "code " << std::hex << c;
    }
  }
}

// A converter that takes a character's stand-in (double box lines drawn as
// single ones, a triangle drawn as an arrow) shows up as two codes with the
// same picture.
TEST(RomFont, EveryVisibleGlyphIsDistinct) {
  for (const Font& f : kFonts) {
    SCOPED_TRACE(f.name);
    std::map<std::string, int> seen;
    for (int c = 1; c < 255; ++c) {
      if (c == 0x20) continue;
      auto [it, fresh] = seen.emplace(std::string(reinterpret_cast<const char*>(f.Glyph(c)), f.height), c);
      EXPECT_TRUE(fresh) << std::hex << "code " << c << " looks like code " << it->second;
    }
  }
}

// Lines leaving a box piece: 0 none, 1 single, 2 double.
struct BoxPiece {
  int code, up, down, left, right;
};

const BoxPiece kBoxPieces[] = {
    {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xB5, 1, 1, 2, 0}, {0xB6, 2, 2, 1, 0}, {0xB7, 0, 2, 1, 0},
    {0xB8, 0, 1, 2, 0}, {0xB9, 2, 2, 2, 0}, {0xBA, 2, 2, 0, 0}, {0xBB, 0, 2, 2, 0}, {0xBC, 2, 0, 2, 0},
    {0xBD, 2, 0, 1, 0}, {0xBE, 1, 0, 2, 0}, {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xC1, 1, 0, 1, 1},
    {0xC2, 0, 1, 1, 1}, {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1}, {0xC5, 1, 1, 1, 1}, {0xC6, 1, 1, 0, 2},
    {0xC7, 2, 2, 0, 1}, {0xC8, 2, 0, 0, 2}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 0, 2, 2}, {0xCB, 0, 2, 2, 2},
    {0xCC, 2, 2, 0, 2}, {0xCD, 0, 0, 2, 2}, {0xCE, 2, 2, 2, 2}, {0xCF, 1, 0, 2, 2}, {0xD0, 2, 0, 1, 1},
    {0xD1, 0, 1, 2, 2}, {0xD2, 0, 2, 1, 1}, {0xD3, 2, 0, 0, 1}, {0xD4, 1, 0, 0, 2}, {0xD5, 0, 1, 0, 2},
    {0xD6, 0, 2, 0, 1}, {0xD7, 2, 2, 1, 1}, {0xD8, 1, 1, 2, 2}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
};

// Every piece must meet the cell edge exactly as │ ║ ─ ═ do, or boxes drawn
// from mixed pieces show gaps and steps.
TEST(RomFont, BoxPiecesJoinAcrossCells) {
  for (const Font& f : kFonts) {
    SCOPED_TRACE(f.name);
    const int last = f.height - 1;
    const uint32_t vertical[3] = {0, f.Row(0xB3, 0), f.Row(0xBA, 0)};
    const uint32_t horizontal[3] = {0, f.Column(0xC4, 0), f.Column(0xCD, 0)};
    ASSERT_NE(vertical[1], 0u);
    ASSERT_NE(horizontal[1], 0u);
    ASSERT_NE(vertical[1], vertical[2]);
    ASSERT_NE(horizontal[1], horizontal[2]);
    for (const BoxPiece& p : kBoxPieces) {
      SCOPED_TRACE(testing::Message() << "code " << std::hex << p.code);
      EXPECT_EQ(f.Row(p.code, 0), vertical[p.up]);
      EXPECT_EQ(f.Row(p.code, last), vertical[p.down]);
      EXPECT_EQ(f.Column(p.code, 0), horizontal[p.left]);
      EXPECT_EQ(f.Column(p.code, 7), horizontal[p.right]);
    }
  }
}

TEST(RomFont, BlockElementsFillTheirPartOfTheCell) {
  for (const Font& f : kFonts) {
    SCOPED_TRACE(f.name);
    const int half = f.height / 2;
    for (int y = 0; y < f.height; ++y) {
      SCOPED_TRACE(testing::Message() << "row " << y);
      EXPECT_EQ(f.Row(0xDB, y), 0xFF);                     // █
      EXPECT_EQ(f.Row(0xDC, y), y >= half ? 0xFF : 0x00);  // ▄
      EXPECT_EQ(f.Row(0xDD, y), 0xF0);                     // ▌
      EXPECT_EQ(f.Row(0xDE, y), 0x0F);                     // ▐
      EXPECT_EQ(f.Row(0xDF, y), y < half ? 0xFF : 0x00);   // ▀
    }
  }
}

}  // namespace
