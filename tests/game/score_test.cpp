// The frame counter, the score and the 5x5 glyphs of the top band.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/score.h"
#include "gfx/draw.h"
#include "gfx/screen.h"
#include "support/harness.h"

namespace {

using namespace game;

// The glyphs as they should look, '#' set and '.' untouched.
const std::map<char, std::array<const char*, 5>> kGlyphs = {
    {'s', {".####", "#....", ".###.", "....#", "####."}}, {'c', {".###.", "#....", "#....", "#....", ".###."}},
    {'o', {".###.", "#...#", "#...#", "#...#", ".###."}}, {'r', {"#####", "#...#", "#####", "#.#..", "#..##"}},
    {'e', {"####.", "#....", "##...", "#....", "####."}}, {':', {".....", ".#...", ".....", ".#...", "....."}},
    {'0', {".###.", "##..#", "#.#.#", "#..##", ".###."}}, {'1', {"..#..", ".##..", "..#..", "..#..", "..#.."}},
    {'2', {"####.", "...#.", "####.", "#....", "####."}}, {'3', {"###..", "...#.", "####.", "...#.", "###.."}},
    {'4', {"#..#.", "#..#.", "####.", "...#.", "...#."}}, {'5', {"#####", "#....", "####.", "....#", "####."}},
    {'6', {".#...", "#....", "###..", "#..#.", ".##.."}}, {'7', {"####.", "...#.", "...#.", "...#.", "...#."}},
    {'8', {"#####", "#...#", "#####", "#...#", "#####"}}, {'9', {".###.", "#..#.", ".###.", "...#.", "..#.."}},
};

// A page as it should be: glyphs of the fixture at their places on black.
struct Expected {
  std::vector<uint8_t> page = std::vector<uint8_t>(gfx::kPageBytes, 0);
  void Glyph(char c, int x, int y, uint8_t colour) {
    const auto& rows = kGlyphs.at(c);
    for (int dy = 0; dy < 5; ++dy)
      for (int dx = 0; dx < 5; ++dx)
        if (rows[dy][dx] == '#') page[(y + dy) * 320 + x + dx] = colour;
  }
};

// The count as a decimal number, d9 first.
std::string Count() {
  std::string s;
  for (int k = 9; k >= 0; --k) s += static_cast<char>('0' + ScoreDigits[k]);
  return s;
}

void SetCount(const std::string& tenDigits) {
  for (int k = 0; k < 10; ++k) ScoreDigits[k] = static_cast<uint8_t>(tenDigits[9 - k] - '0');
}

bool PageIs(const std::vector<uint8_t>& expected) {
  return std::equal(expected.begin(), expected.end(), gfx::PageMemory(gfx::DrawPage));
}

class ScoreTest : public testing::Test {
 protected:
  void SetUp() override {
    support::FreshMachine();
    ResetScore();
  }
};

TEST_F(ScoreTest, TicksRippleThroughTheDigits) {
  SetCount("9999999999");
  ResetScore();
  EXPECT_EQ(Count(), "0000000000");
  for (int i = 0; i < 999; ++i) TickScore();
  EXPECT_EQ(Count(), "0000000999");
  TickScore();
  EXPECT_EQ(Count(), "0000001000");

  SetCount("0899999999");
  TickScore();
  EXPECT_EQ(Count(), "0900000000");
  // d9 has no carry of its own: it just goes on past 9.
  SetCount("9999999999");
  TickScore();
  EXPECT_EQ(ScoreDigits[9], 10);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(ScoreDigits[k], 0);
}

TEST_F(ScoreTest, ScoreIsTenTimesTheCount) {
  for (int i = 0; i < 10; ++i) TickScore();
  ComputeScore();
  EXPECT_EQ(Score, 100);
  ResetScore();
  for (int i = 0; i < 40000; ++i) TickScore();
  ComputeScore();
  EXPECT_EQ(Score, 400000);

  const struct {
    const char* count;
    int32_t score;
  } cases[] = {
      {"0000000000", 0},
      {"0200000000", 2000000000},
      {"0214748364", 2147483640},
      // Beyond what Score holds: the largest Score, never a wrapped figure.
      {"0214748365", INT32_MAX},
      {"9999999999", INT32_MAX},
  };
  for (const auto& c : cases) {
    SetCount(c.count);
    ComputeScore();
    EXPECT_EQ(Score, c.score) << c.count;
  }
  SetCount("9999999999");
  TickScore();  // d9 = 10
  ComputeScore();
  EXPECT_EQ(Score, INT32_MAX);
}

TEST_F(ScoreTest, GlyphsMatchTheirPicturesAndOthersDrawNothing) {
  for (const auto& [c, rows] : kGlyphs) {
    gfx::ClearPage(gfx::DrawPage, 0);
    DrawScoreGlyph(static_cast<uint8_t>(c), 40, 60, 9, gfx::DrawPage);
    Expected e;
    e.Glyph(c, 40, 60, 9);
    EXPECT_TRUE(PageIs(e.page)) << "glyph " << c;
  }
  gfx::ClearPage(gfx::DrawPage, 0);
  for (int c = 0; c < 256; ++c) {
    if (kGlyphs.count(static_cast<char>(c)) == 0) DrawScoreGlyph(static_cast<uint8_t>(c), 40, 60, 9, gfx::DrawPage);
  }
  EXPECT_TRUE(PageIs(Expected{}.page));
}

TEST_F(ScoreTest, GlyphsAtAndPastTheEdgesFollowThePageRule) {
  // Glyphs wholly on the page go in a row at a time, the others pixel by
  // pixel; either way only the glyph's pixels change, each at offset
  // 320 * y + x of the 16-bit sums when that lies on the page.
  const int16_t xs[] = {-32768, -6, -5, -1, 0, 1, 160, 311, 312, 313, 315, 316, 319, 320, 32763, 32767};
  const int16_t ys[] = {-32768, -5, -1, 0, 1, 100, 194, 195, 196, 199, 200, 32767};
  std::vector<uint8_t> pattern(gfx::kPageBytes);
  for (int i = 0; i < gfx::kPageBytes; ++i) pattern[i] = static_cast<uint8_t>(i % 253);
  for (const auto& [c, rows] : kGlyphs) {
    for (int16_t y : ys) {
      for (int16_t x : xs) {
        std::copy(pattern.begin(), pattern.end(), gfx::PageMemory(gfx::DrawPage));
        DrawScoreGlyph(static_cast<uint8_t>(c), x, y, 9, gfx::DrawPage);
        std::vector<uint8_t> expected = pattern;
        for (int dy = 0; dy < 5; ++dy) {
          for (int dx = 0; dx < 5; ++dx) {
            const int32_t offset = int32_t{static_cast<int16_t>(y + dy)} * 320 + static_cast<int16_t>(x + dx);
            if (rows[dy][dx] == '#' && offset >= 0 && offset < gfx::kPageBytes) expected[offset] = 9;
          }
        }
        EXPECT_TRUE(PageIs(expected)) << "glyph " << c << " at " << x << ", " << y;
      }
    }
  }
  gfx::ReleaseDrawPage();
  DrawScoreGlyph('8', 40, 60, 9, gfx::DrawPage);  // no page, nothing to draw on
}

TEST_F(ScoreTest, TheCountShowsAtTheTopRightWithItsFixedZero) {
  const int xs[11] = {238, 245, 252, 259, 266, 273, 280, 287, 295, 302, 310};
  for (const std::string count : {"0000000000", "1234567890", "0000000999"}) {
    gfx::ClearPage(gfx::DrawPage, 0);
    SetCount(count);
    DrawScore();
    Expected e;
    for (int i = 0; i < 10; ++i) e.Glyph(count[i], xs[i], 1, 5);
    e.Glyph('0', xs[10], 1, 5);
    EXPECT_TRUE(PageIs(e.page)) << count;
  }
}

TEST_F(ScoreTest, TheLabelShowsAtTheTopLeftInThePickupColour) {
  DrawScoreLabel();
  Expected e;
  const std::pair<char, int> letters[] = {{'s', 1}, {'c', 8}, {'o', 14}, {'r', 21}, {'e', 28}, {':', 34}};
  for (auto [c, x] : letters) e.Glyph(c, x, 1, 4);
  EXPECT_TRUE(PageIs(e.page));
}

}  // namespace
