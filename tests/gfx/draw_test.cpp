// The drawing primitives, to the pixel: collisions read exactly these pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "gfx/draw.h"
#include "gfx/screen.h"
#include "host/host.h"
#include "support/harness.h"

namespace {

using namespace gfx;
using Pixel = std::pair<int, int>;  // (x, y)
using PixelSet = std::set<Pixel>;

// Must not be 0, because Drawn() takes every byte that is not 0 as drawn and could not tell ink of
// colour 0 from the background.
constexpr uint8_t kInk = 7;

// Every pixel of the page that is not 0.
PixelSet Drawn(PageHandle page = DrawPage) {
  PixelSet pixels;
  const uint8_t* m = PageMemory(page);
  for (int i = 0; i < kPageBytes; ++i) {
    // The page is row after row of 320 bytes, so byte 6405 is pixel (5, 20).
    if (m[i] != 0) pixels.insert({i % 320, i / 320});
  }
  return pixels;
}

// Both ends count: Row(5, 10, 20) holds 11 pixels. With x1 below x0 the set is empty.
PixelSet Row(int y, int x0, int x1) {
  PixelSet pixels;
  for (int x = x0; x <= x1; ++x) pixels.insert({x, y});
  return pixels;
}

PixelSet Shifted(const std::vector<Pixel>& offsets, int cx, int cy) {
  PixelSet pixels;
  for (auto [dx, dy] : offsets) pixels.insert({cx + dx, cy + dy});
  return pixels;
}

// A stop of the program (runtime error 215) with its report kept off the log.
int StopCodeOf(const std::function<void()>& body) {
  // gtest allows one capture per stream at a time, so both captures are ended before this returns;
  // one left open would abort the next call.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int code = support::ExitCodeOf(body);
  testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  // A code of 215 alone is not enough: the report on stderr has to name the error as well. Other
  // codes are passed on for the caller to judge, and -1 is what a body that ran to its end gives.
  if (code == 215) {
    EXPECT_NE(err.find("Runtime error 215"), std::string::npos);
  }
  return code;
}

class Draw : public testing::Test {
 protected:
  // Most tests draw at once without clearing, so they rely on a fresh machine whose pages exist
  // and are all 0.
  void SetUp() override { support::FreshMachine(); }
};

// The pixels are compared as a set, so their order in the list only helps the reader; a pixel
// drawn twice or in another order would not show.
struct LineCase {
  int x1, y1, x2, y2;
  std::vector<Pixel> pixels;
};

TEST_F(Draw, LinesFollowTheirDirectionPixelForPixel) {
  // The first two cases join the same ends in opposite directions and differ on purpose. At x = 5
  // the exact row is 7.5: the line from (4, 7) takes row 7 there, the one from (10, 10) takes row
  // 8. Swapping a line's ends to simplify DrawLine would therefore change pixels.
  const LineCase cases[] = {
      {4, 7, 10, 10, {{4, 7}, {5, 7}, {6, 8}, {7, 8}, {8, 9}, {9, 9}, {10, 10}}},
      {10, 10, 4, 7, {{10, 10}, {9, 10}, {8, 9}, {7, 9}, {6, 8}, {5, 8}, {4, 7}}},
      {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {0, 0, 1, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {5, 5, 5, 5, {{5, 5}}},
      {10, 10, 11, 10, {{10, 10}, {11, 10}}},
      {10, 10, 10, 11, {{10, 10}, {10, 11}}},
      {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
  };
  for (const LineCase& c : cases) {
    ClearPage(DrawPage, 0);
    DrawLine(c.x1, c.y1, c.x2, c.y2, kInk, DrawPage);
    EXPECT_EQ(Drawn(), PixelSet(c.pixels.begin(), c.pixels.end()))
        << "(" << c.x1 << "," << c.y1 << ")->(" << c.x2 << "," << c.y2 << ")";
  }
}

TEST_F(Draw, LinesClipPerPixelAndKeepSteppingOffTheScreen) {
  DrawLine(-5, 100, 330, 100, kInk, DrawPage);
  EXPECT_EQ(Drawn(), Row(100, 0, 319));

  // A line that starts off the screen covers the same pixels as its on-screen
  // translation does, cut to the screen: no row wraps, no restart at the edge.
  const struct {
    int x1, y1, x2, y2, dx, dy;  // the line, and a shift that puts it wholly on the screen
  } moved[] = {{-17, -9, 40, 23, 60, 40}, {300, 190, 345, 215, -100, -100}, {-30, 150, 25, 140, 100, -50}};
  // The expected pixels come from DrawLine itself. The line is drawn shifted onto the screen, each
  // pixel is moved back, and those off the screen are dropped. The first one is drawn from (43,
  // 31) to (100, 63), so its pixel (60, 40) would stand for (0, 0). This checks the clipping only;
  // the shape of lines is fixed by the test above.
  for (const auto& c : moved) {
    ClearPage(DrawPage, 0);
    DrawLine(c.x1 + c.dx, c.y1 + c.dy, c.x2 + c.dx, c.y2 + c.dy, kInk, DrawPage);
    PixelSet expected;
    for (auto [x, y] : Drawn()) {
      const int ox = x - c.dx, oy = y - c.dy;
      if (ox >= 0 && ox < 320 && oy >= 0 && oy < 200) expected.insert({ox, oy});
    }
    // Without this, a line that missed the screen altogether would pass by comparing two empty
    // sets.
    ASSERT_FALSE(expected.empty());
    // The shifted copy has to go first, or its pixels would be counted with those of the clipped
    // line.
    ClearPage(DrawPage, 0);
    DrawLine(c.x1, c.y1, c.x2, c.y2, kInk, DrawPage);
    EXPECT_EQ(Drawn(), expected) << "(" << c.x1 << "," << c.y1 << ")->(" << c.x2 << "," << c.y2 << ")";
  }
}

TEST_F(Draw, RectangleCornersNeedNotBeOrdered) {
  DrawRect(0, 199, 319, 11, kInk, DrawPage);
  PixelSet frame = Row(11, 0, 319);
  frame.merge(Row(199, 0, 319));
  // The sides run over the corners already in the two rows; the set keeps each pixel once.
  for (int y = 11; y <= 199; ++y) frame.insert({0, y}), frame.insert({319, y});
  EXPECT_EQ(Drawn(), frame);
}

TEST_F(Draw, SpansAreOrderedAndCutToTheScreen) {
  const struct {
    int xa, xb, y;
    PixelSet pixels;
  } cases[] = {
      {300, 400, 10, Row(10, 300, 319)},
      {20, 10, 5, Row(5, 10, 20)},
      {-5, 3, 0, Row(0, 0, 3)},
      {319, 319, 199, Row(199, 319, 319)},
      {-32768, 32767, 50, Row(50, 0, 319)},
      {0, 10, 200, {}},
      {0, 10, -1, {}},
      {-10, -1, 5, {}},
      {320, 400, 5, {}},
  };
  // The last four cases lie wholly off the screen and must draw nothing. Merely clamping both ends
  // would turn -10..-1 into 0..0 and leave a stray pixel in column 0, so a span has to be rejected
  // before or after it is cut.
  for (const auto& c : cases) {
    ClearPage(DrawPage, 0);
    DrawSpan(c.xa, c.xb, c.y, kInk, DrawPage);
    EXPECT_EQ(Drawn(), c.pixels) << c.xa << ".." << c.xb << " row " << c.y;
  }
}

TEST_F(Draw, BoxesTakeRowsInEitherOrder) {
  FillBox(0, 14, 319, 0, kInk, DrawPage);
  PixelSet band;
  // Both end rows belong to the box, so rows 0 to 14 make 15 full rows.
  for (int y = 0; y <= 14; ++y) band.merge(Row(y, 0, 319));
  EXPECT_EQ(Drawn(), band);

  ClearPage(DrawPage, 0);
  FillBox(10, 198, 5, 250, kInk, DrawPage);  // x unordered too; rows past 199 cut
  EXPECT_EQ(Drawn(), [] {
    PixelSet p = Row(198, 5, 10);
    p.merge(Row(199, 5, 10));
    return p;
  }());
}

TEST_F(Draw, CircleOutlines) {
  DrawCircle(100, 100, 3, kInk, DrawPage);
  EXPECT_EQ(Drawn(), Shifted({{-1, -3},
                              {0, -3},
                              {1, -3},
                              {-2, -2},
                              {2, -2},
                              {-3, -1},
                              {3, -1},
                              {-3, 0},
                              {3, 0},
                              {-3, 1},
                              {3, 1},
                              {-2, 2},
                              {2, 2},
                              {-1, 3},
                              {0, 3},
                              {1, 3}},
                             100, 100));
  // A radius below 1 is drawn as radius 1: four pixels around a centre that stays untouched.
  for (int r : {1, 0, -7}) {
    ClearPage(DrawPage, 0);
    DrawCircle(50, 60, static_cast<int16_t>(r), kInk, DrawPage);
    EXPECT_EQ(Drawn(), Shifted({{0, 1}, {0, -1}, {1, 0}, {-1, 0}}, 50, 60)) << "r = " << r;
  }
}

TEST_F(Draw, CirclesAreNotClippedButFollowThePageRule) {
  // Left of the page the pixels land on the row above, at the right edge.
  DrawCircle(0, 100, 1, kInk, DrawPage);
  // The leftmost pixel is (-1, 100), at offset 100 * 320 - 1 = 31999, which is column 319 of row
  // 99.
  EXPECT_EQ(Drawn(), PixelSet({{0, 99}, {0, 101}, {1, 100}, {319, 99}}));
  // Above the page they are dropped.
  ClearPage(DrawPage, 0);
  DrawCircle(5, 0, 1, kInk, DrawPage);
  // The top pixel (5, -1) has offset -315, before the page, so three of the four pixels remain.
  EXPECT_EQ(Drawn(), PixelSet({{5, 1}, {4, 0}, {6, 0}}));
}

TEST_F(Draw, FilledDiscs) {
  FillDisc(100, 100, 2, kInk, DrawPage);
  PixelSet disc = Row(98, 99, 101);
  for (int y = 99; y <= 101; ++y) disc.merge(Row(y, 98, 102));
  disc.merge(Row(102, 99, 101));
  // Checks the expected set itself: rows of 3, 5, 5, 5 and 3 pixels make 21.
  EXPECT_EQ(disc.size(), 21u);
  EXPECT_EQ(Drawn(), disc);

  for (int r : {1, 0, -3}) {
    ClearPage(DrawPage, 0);
    FillDisc(50, 60, static_cast<int16_t>(r), kInk, DrawPage);
    // As with circles, a radius below 1 counts as 1, but here the centre is filled too.
    EXPECT_EQ(Drawn(), Shifted({{0, 0}, {0, 1}, {0, -1}, {1, 0}, {-1, 0}}, 50, 60)) << "r = " << r;
  }

  // Clipped per span: the parts off the page are cut, not wrapped.
  ClearPage(DrawPage, 0);
  // Unlike DrawCircle, whose pixels left of column 0 turn up on the row above, a disc is made of
  // spans cut at the edge. Of its five rows, -2 to 2, only 0 to 2 are left.
  FillDisc(0, 0, 2, kInk, DrawPage);
  PixelSet corner = Row(0, 0, 2);
  corner.merge(Row(1, 0, 2));
  corner.merge(Row(2, 0, 1));
  EXPECT_EQ(Drawn(), corner);
}

TEST_F(Draw, PixelsRoundTripOnThePageAndFollowThePageRuleOffIt) {
  // The whole page is written before any of it is read back, so a write that lands on another
  // pixel shows. The value is taken modulo 256 and tells x from y: (1, 0) holds 7 and (0, 1) holds
  // 1.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) PutPixel(x, y, static_cast<uint8_t>(x * 7 + y), DrawPage);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(GetPixel(x, y, DrawPage), static_cast<uint8_t>(x * 7 + y));

  ClearPage(DrawPage, 0);
  PutPixel(-1, 1, kInk, DrawPage);     // row 0, last column
  PutPixel(320, 5, kInk, DrawPage);    // row 6, first column
  PutPixel(0, -1, kInk, DrawPage);     // before the page: dropped
  PutPixel(320, 199, kInk, DrawPage);  // offset 64000: dropped
  // The offset is -10518528, which is dropped. Computed in 16 bits it would wrap to 32768 and mark
  // pixel (128, 102).
  PutPixel(-32768, -32768, kInk, DrawPage);
  EXPECT_EQ(Drawn(), PixelSet({{319, 0}, {0, 6}}));
  // Reading uses the same offsets as writing: (-1, 1) is offset 319, written above, while (-1, 0)
  // is offset -1 and reads as 0.
  EXPECT_EQ(GetPixel(-1, 1, DrawPage), kInk);
  EXPECT_EQ(GetPixel(-1, 0, DrawPage), 0);

  // The display's hidden bytes behind the page are neither read nor written.
  uint8_t* vga = PageMemory(VgaScreen);
  // With 9 behind the page, a read that went past its end would return 9 instead of 0. Both reads
  // below ask for offset 64000, the first byte past the page.
  std::memset(vga + kPageBytes, 9, host::kDisplayMemorySize - kPageBytes);
  EXPECT_EQ(GetPixel(0, 200, VgaScreen), 0);
  EXPECT_EQ(GetPixel(320, 199, VgaScreen), 0);
  PutPixel(5, 200, 1, VgaScreen);
  EXPECT_EQ(vga[64000 + 5], 9);
}

TEST_F(Draw, AnUnallocatedPageDrawsNothingAndReadsZero) {
  ReleaseDrawPage();
  PutPixel(1, 1, kInk, DrawPage);
  DrawLine(0, 0, 319, 199, kInk, DrawPage);
  DrawRect(0, 0, 319, 199, kInk, DrawPage);
  DrawSpan(0, 319, 5, kInk, DrawPage);
  FillBox(0, 0, 319, 199, kInk, DrawPage);
  DrawCircle(100, 100, 50, kInk, DrawPage);
  FillDisc(100, 100, 50, kInk, DrawPage);
  EXPECT_EQ(GetPixel(1, 1, DrawPage), 0);
  // Drawn() reads a page's memory without checking for null, so the released page can't be
  // examined. The two pages that still exist are, in case a call fell back to one of them.
  EXPECT_TRUE(Drawn(BackgroundPage).empty());
  EXPECT_TRUE(Drawn(VgaScreen).empty());
}

TEST_F(Draw, CoordinateSumsOutside16BitsStopWithRuntimeError215) {
  // Each limit is tried on both sides, -1 meaning that the call returned. A line's dx of -32768
  // stops although it fits in 16 bits; the range is -32767 to 32767. Radii below 1 count as 1 here
  // too: the circle at cy = -32768 with r = 0 reaches -32769, and the disc at cy = 32767 with r =
  // -1 reaches 32768.
  const struct {
    const char* what;
    std::function<void()> call;
    int code;
  } cases[] = {
      {"line dx 32767", [] { DrawLine(0, 0, 32767, 0, kInk, DrawPage); }, -1},
      {"line dx -32767", [] { DrawLine(0, 5, -32767, 5, kInk, DrawPage); }, -1},
      {"line dx 32768", [] { DrawLine(-1, 0, 32767, 0, kInk, DrawPage); }, 215},
      {"line dx -32768", [] { DrawLine(0, 0, -32768, 0, kInk, DrawPage); }, 215},
      {"line dy -65535", [] { DrawLine(0, 32767, 0, -32768, kInk, DrawPage); }, 215},
      {"circle r 511", [] { DrawCircle(0, 0, 511, kInk, DrawPage); }, -1},
      {"circle r 512", [] { DrawCircle(0, 0, 512, kInk, DrawPage); }, 215},
      {"circle cx+r 32767", [] { DrawCircle(32764, 0, 3, kInk, DrawPage); }, -1},
      {"circle cx+r 32768", [] { DrawCircle(32765, 0, 3, kInk, DrawPage); }, 215},
      {"circle cy-r -32769", [] { DrawCircle(0, -32768, 0, kInk, DrawPage); }, 215},
      {"disc r 511", [] { FillDisc(100, 100, 511, kInk, DrawPage); }, -1},
      {"disc r 512", [] { FillDisc(100, 100, 512, kInk, DrawPage); }, 215},
      {"disc cx-r -32768", [] { FillDisc(-32766, 0, 2, kInk, DrawPage); }, -1},
      {"disc cx-r -32769", [] { FillDisc(-32767, 0, 2, kInk, DrawPage); }, 215},
      {"disc cy+r 32768", [] { FillDisc(0, 32767, -1, kInk, DrawPage); }, 215},
  };
  for (const auto& c : cases) EXPECT_EQ(StopCodeOf(c.call), c.code) << c.what;
  // The overflow is found before anything is drawn.
  support::FreshMachine();
  StopCodeOf([] { FillDisc(0, 32767, 5, kInk, DrawPage); });
  EXPECT_TRUE(Drawn().empty());
}

// Whatever the coordinates, nothing outside a page's 64000 bytes is read or
// written: the off-screen pages are blocks of exactly that size (so the
// sanitizer build catches a stray access), and the display's hidden bytes
// behind the page must stay as they were.
TEST_F(Draw, NoCoordinatesReachOutsideThePage) {
  // The seed is fixed and the standard defines this generator's sequence, so a failing iteration
  // comes back on every run. Adding or removing a draw changes all the cases after it.
  std::mt19937 random(20240607);
  auto any = [&] { return static_cast<int16_t>(random() & 0xFFFF); };
  // Gives -600 to 799, on and around the page; values from the full 16-bit range alone would
  // seldom come near it.
  auto near = [&] { return static_cast<int16_t>(static_cast<int>(random() % 1400) - 600); };
  auto coordinate = [&] { return random() % 2 ? any() : near(); };
  // Gives -10 to 529, so it takes in radii that count as 1 and radii above the limit of 511.
  auto radius = [&] { return static_cast<int16_t>(static_cast<int>(random() % 540) - 10); };

  uint8_t* vga = PageMemory(VgaScreen);
  std::vector<uint8_t> hidden(host::kDisplayMemorySize - kPageBytes);
  for (auto& b : hidden) b = static_cast<uint8_t>(random());
  std::memcpy(vga + kPageBytes, hidden.data(), hidden.size());

  for (int i = 0; i < 3000; ++i) {
    // The page goes by i % 3 and the shape below by i % 2, so every six iterations each page gets
    // both a circle and a disc.
    const PageHandle page = i % 3 == 0 ? VgaScreen : i % 3 == 1 ? DrawPage : BackgroundPage;
    const int16_t x = coordinate(), y = coordinate();
    // The set low bit keeps the colour from being 0, which is what GetPixel returns off the page.
    const auto colour = static_cast<uint8_t>(random() | 1);

    const int32_t offset = int32_t{y} * 320 + x;
    // Being inside goes by the offset, not by x and y apart: (-600, 2) has offset 40 and is pixel
    // (40, 0).
    const bool inside = offset >= 0 && offset < kPageBytes;
    PutPixel(x, y, colour, page);
    ASSERT_EQ(GetPixel(x, y, page), inside ? colour : 0) << x << "," << y;

    // Calls expected to stop have their report captured; the others run bare,
    // so that a sanitizer's report of a stray access shows in the log.
    auto expect = [](bool stops, const std::function<void()>& call) {
      return stops ? StopCodeOf(call) : support::ExitCodeOf(call);
    };
    const int16_t r = radius();
    const int32_t rr = std::max<int32_t>(r, 1);
    // Worked out in 32 bits, where the sums can't overflow, so this predicts the stop
    // independently of the code under test. With x = 32700 a radius of 67 still fits and 68 does
    // not.
    const bool fits = rr <= 511 && x - rr >= -32768 && x + rr <= 32767 && y - rr >= -32768 && y + rr <= 32767;
    const int stop = expect(!fits, [&] {
      if (i % 2)
        DrawCircle(x, y, r, colour, page);
      else
        FillDisc(x, y, r, colour, page);
    });
    ASSERT_EQ(stop, fits ? -1 : 215) << x << "," << y << " r " << r;
    // After a stop the machine is set up anew and the hidden bytes are put back, or the comparison
    // below would fail for no fault of the drawing. vga is fetched once before the loop, so this
    // relies on the display memory keeping its address.
    if (stop == 215) support::FreshMachine(), std::memcpy(vga + kPageBytes, hidden.data(), hidden.size());

    if (i % 8 == 0) {
      const int16_t x2 = coordinate(), y2 = coordinate();
      const int32_t dx = int32_t{x2} - x, dy = int32_t{y2} - y;
      // Two 16-bit ends can be up to 65535 apart: from x = -20000 to 15000 is 35000, which must
      // stop.
      const bool ok = std::abs(dx) <= 32767 && std::abs(dy) <= 32767;
      ASSERT_EQ(expect(!ok, [&] { DrawLine(x, y, x2, y2, colour, page); }), ok ? -1 : 215);
      if (!ok) support::FreshMachine(), std::memcpy(vga + kPageBytes, hidden.data(), hidden.size());
    }
    // Compared in every iteration, whichever page was drawn on, so a stray write is reported by
    // the iteration that made it.
    ASSERT_TRUE(std::equal(hidden.begin(), hidden.end(), vga + kPageBytes)) << "iteration " << i;
  }
}

}  // namespace
