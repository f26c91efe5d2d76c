#include "game/score.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "game/collision.h"
#include "gfx/draw.h"

namespace game {

namespace {

// The 5x5 glyphs of the top band: '#' is a pixel drawn, '.' one left alone.
struct Glyph {
  char character;
  const char* rows[5];
};

constexpr Glyph Glyphs[16] = {
    {'s', {".####", "#....", ".###.", "....#", "####."}}, {'c', {".###.", "#....", "#....", "#....", ".###."}},
    {'o', {".###.", "#...#", "#...#", "#...#", ".###."}}, {'r', {"#####", "#...#", "#####", "#.#..", "#..##"}},
    {'e', {"####.", "#....", "##...", "#....", "####."}}, {':', {".....", ".#...", ".....", ".#...", "....."}},
    {'0', {".###.", "##..#", "#.#.#", "#..##", ".###."}}, {'1', {"..#..", ".##..", "..#..", "..#..", "..#.."}},
    {'2', {"####.", "...#.", "####.", "#....", "####."}}, {'3', {"###..", "...#.", "####.", "...#.", "###.."}},
    {'4', {"#..#.", "#..#.", "####.", "...#.", "...#."}}, {'5', {"#####", "#....", "####.", "....#", "####."}},
    {'6', {".#...", "#....", "###..", "#..#.", ".##.."}}, {'7', {"####.", "...#.", "...#.", "...#.", "...#."}},
    {'8', {"#####", "#...#", "#####", "#...#", "#####"}}, {'9', {".###.", "#..#.", ".###.", "...#.", "..#.."}},
};

// The '#' of each glyph as bit 5 * dy + dx, by character (0: no glyph; the
// first glyph of a character is the one drawn). Each frame draws eleven glyphs,
// so the strings are read once, here.
constexpr std::array<uint32_t, 256> GlyphBits = [] {
  std::array<uint32_t, 256> bits{};
  for (int g = 15; g >= 0; --g) {
    uint32_t glyph = 0;
    for (int dy = 0; dy < 5; ++dy) {
      for (int dx = 0; dx < 5; ++dx) {
        if (Glyphs[g].rows[dy][dx] == '#') glyph |= 1u << (5 * dy + dx);
      }
    }
    bits[static_cast<uint8_t>(Glyphs[g].character)] = glyph;
  }
  return bits;
}();

// A glyph row's five bits as the bytes they set in an 8-byte word of the page.
constexpr std::array<uint64_t, 32> RowMask = [] {
  std::array<uint64_t, 32> masks{};
  for (uint32_t row = 0; row < 32; ++row) {
    for (int dx = 0; dx < 5; ++dx) {
      if (row >> dx & 1u) masks[row] |= uint64_t{0xFF} << (8 * dx);
    }
  }
  return masks;
}();

// Where DrawScore puts d9 .. d0 and the fixed trailing zero.
constexpr int16_t DigitX[10] = {238, 245, 252, 259, 266, 273, 280, 287, 295, 302};
constexpr int16_t TrailingZeroX = 310;
constexpr int16_t BandY = 1;
constexpr uint8_t DigitColour = 5;

}  // namespace

void ResetScore() {
  for (uint8_t& digit : ScoreDigits) digit = 0;
}

// One more frame. The carry ripples up through d8 into d9 in the same call
// (0999 becomes 1000); d9 itself has no carry and just keeps counting.
void TickScore() {
  ++ScoreDigits[0];
  for (int k = 0; k <= 8; ++k) {
    if (ScoreDigits[k] == 10) {
      ScoreDigits[k] = 0;
      ++ScoreDigits[k + 1];
    }
  }
}

// Score = 10 x the count. Ten digits can count past what a signed 32-bit Score
// holds (from 214748365 frames, about 35 days of play); such a count gives the
// largest Score there is, 2147483647, rather than a wrapped or negative figure.
// Every count below that gives exactly the 32-bit product.
void ComputeScore() {
  uint64_t count = 0;
  for (int k = 9; k >= 0; --k) count = count * 10 + ScoreDigits[k];
  const uint64_t score = count * 10;
  constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
  Score = static_cast<int32_t>(score > kMax ? kMax : score);
}

// The count, most significant digit first, and the fixed zero that shows it
// times ten. A d9 past 9 is drawn as the character after '9' would be, as the
// DOS code did (':' for 10, nothing beyond).
void DrawScore() {
  for (int k = 9; k >= 0; --k) {
    DrawScoreGlyph(static_cast<uint8_t>('0' + ScoreDigits[k]), DigitX[9 - k], BandY, DigitColour, gfx::DrawPage);
  }
  DrawScoreGlyph('0', TrailingZeroX, BandY, DigitColour, gfx::DrawPage);
}

// "score:" at the top left, in the pickup colour; part of each level's background.
void DrawScoreLabel() {
  constexpr struct {
    char character;
    int16_t x;
  } Label[] = {{'s', 1}, {'c', 8}, {'o', 14}, {'r', 21}, {'e', 28}, {':', 34}};
  for (const auto& letter : Label) {
    DrawScoreGlyph(static_cast<uint8_t>(letter.character), letter.x, BandY, PickupColour, gfx::DrawPage);
  }
}

// One glyph with its top-left corner at (x, y), pixel by pixel and unclipped;
// a character without a glyph draws nothing.
void DrawScoreGlyph(uint8_t character, int16_t x, int16_t y, uint8_t colour, gfx::PageHandle page) {
  const uint32_t bits = GlyphBits[character];
  uint8_t* const pixels = gfx::PageMemory(page);
  // Wholly on the page, eight bytes from each row's left end included: each
  // row is one 8-byte word with the glyph's bytes set in it and the others
  // put back as they were. Elsewhere pixel by pixel, where PutPixel's page
  // rule places or drops each of them.
  if (pixels != nullptr && x >= 0 && x <= gfx::kScreenWidth - 8 && y >= 0 && y <= gfx::kScreenHeight - 5) {
    const uint64_t ink = colour * 0x0101010101010101ull;
    uint8_t* row = pixels + y * gfx::kScreenWidth + x;
    for (int dy = 0; dy < 5; ++dy, row += gfx::kScreenWidth) {
      const uint64_t mask = RowMask[bits >> (5 * dy) & 31u];
      uint64_t word;
      std::memcpy(&word, row, sizeof word);
      word = (word & ~mask) | (ink & mask);
      std::memcpy(row, &word, sizeof word);
    }
    return;
  }
  // Row by row, left to right within a row, as the glyph's strings read.
  for (uint32_t rest = bits; rest != 0; rest &= rest - 1) {
    const int bit = std::countr_zero(rest);
    gfx::PutPixel(static_cast<int16_t>(x + bit % 5), static_cast<int16_t>(y + bit / 5), colour, page);
  }
}

}  // namespace game
