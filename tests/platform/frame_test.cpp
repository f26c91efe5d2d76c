// The picture for live backends: the sharp 4:3 rows, what a change redraws,
// and the pixels that come out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/live/pause.h"
#include "platform/picture/frame.h"
#include "platform/picture/textrender.h"

namespace platform {
using namespace ::host;
namespace {

TEST(FramePalette, DacComponentsWidenToEightBits) {
  // The expected values come from repeating the top two bits at the bottom, v << 2 | v >> 4: 16
  // gives 64 | 1 = 65 and 63 gives 252 | 3 = 255, so full brightness reaches 255. Rounding 15 *
  // 255 / 63 = 60.7 would give 61, not the 60 expected here.
  const uint8_t cases[][2] = {{0, 0}, {1, 4}, {15, 60}, {16, 65}, {21, 85}, {42, 170}, {62, 251}, {63, 255}};
  for (const auto& c : cases) EXPECT_EQ(Dac6To8(c[0]), c[1]) << int{c[0]};
  uint8_t dac[256][3] = {};
  // Red and blue differ, 63 and 21, so a swapped channel order shows: 0xFFFF0055 in one format,
  // 0xFF5500FF in the other.
  dac[7][0] = 63, dac[7][1] = 0, dac[7][2] = 21;
  dac[255][0] = dac[255][1] = dac[255][2] = 42;
  uint32_t argb[256], abgr[256];
  ExpandPalette(dac, kArgb8888, argb);
  ExpandPalette(dac, kAbgr8888, abgr);
  EXPECT_EQ(argb[0], 0xFF000000u);
  EXPECT_EQ(argb[7], 0xFFFF0055u);
  EXPECT_EQ(abgr[7], 0xFF5500FFu);
  EXPECT_EQ(argb[255], 0xFFAAAAAAu);
}

TEST(FrameLayout, PictureRectanglesForWindowSizes) {
  // The factors px and py are the whole multiples of the source that fit in the picture, at least
  // 1. For 320x200 in 1920x1080 the picture is 1080 * 4 / 3 = 1440 wide and starts at (1920 -
  // 1440) / 2 = 240; 1440 / 320 = 4.5 and 1080 / 200 = 5.4 then give 4 and 5.
  struct Case {
    int outW, outH, srcW, srcH;
    Aspect aspect;
    bool integer;
    Rect picture;
    int px, py;
  };
  const Aspect C = Aspect::FourThree, S = Aspect::Square;
  // With whole factors at 4:3 the factor applies to the rows, and the width follows from the
  // height. At 700x600, rows three tall would need 600 * 4 / 3 = 800 columns, so two are taken:
  // 400 tall, 533 wide, and (700 - 533) / 2 rounds down to 83.
  const Case cases[] = {
      {640, 480, 320, 200, C, false, {0, 0, 640, 480}, 2, 2},
      {1280, 960, 320, 200, C, false, {0, 0, 1280, 960}, 4, 4},
      {1920, 1080, 320, 200, C, false, {240, 0, 1440, 1080}, 4, 5},  // pillarbox
      {800, 800, 320, 200, C, false, {0, 100, 800, 600}, 2, 3},      // letterbox
      {200, 150, 320, 200, C, false, {0, 0, 200, 150}, 1, 1},        // smaller than the screen
      {1440, 1080, 720, 400, C, false, {0, 0, 1440, 1080}, 2, 2},    // the text screen
      {640, 400, 320, 200, S, false, {0, 0, 640, 400}, 2, 2},
      {1000, 700, 320, 200, S, false, {0, 37, 1000, 625}, 3, 3},
      {1000, 700, 320, 200, S, true, {20, 50, 960, 600}, 3, 3},
      {1920, 1080, 320, 200, C, true, {293, 40, 1333, 1000}, 4, 5},  // rows exactly 5 tall
      {800, 600, 320, 200, C, true, {0, 0, 800, 600}, 2, 3},
      {700, 600, 320, 200, C, true, {83, 100, 533, 400}, 1, 2},  // 3 would be too wide
      {300, 190, 320, 200, S, true, {-10, -5, 320, 200}, 1, 1},  // never below one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.outW << "x" << c.outH << " from " << c.srcW << "x" << c.srcH
                                    << (c.aspect == C ? " 4:3" : " square") << (c.integer ? " integer" : ""));
    const PictureLayout l = LayOutPicture(c.outW, c.outH, c.srcW, c.srcH, c.aspect, c.integer);
    EXPECT_EQ(l.picture, c.picture);
    EXPECT_EQ(l.prescaleX, c.px);
    EXPECT_EQ(l.prescaleY, c.py);
    // What a presenter draws always fits the output: whole factors that do
    // not fit give way to the plain fit.
    const Rect fit = FitPicture(c.outW, c.outH, c.srcW, c.srcH, {c.aspect, c.integer}).picture;
    // A centred picture larger than its output has a negative corner, like the -10, -5 of 320x200
    // in 300x190, so the signs of x and y tell whether it fits.
    const bool fits = c.picture.x >= 0 && c.picture.y >= 0;
    EXPECT_EQ(fit, fits ? c.picture : LayOutPicture(c.outW, c.outH, c.srcW, c.srcH, c.aspect, false).picture);
  }
}

TEST(FrameRows, WholeMultiplesAreCrispAndTheRestBlendsOnlyAtBoundaries) {
  struct Case {
    int source, output;
  };
  for (const Case c :
       {Case{200, 400}, Case{200, 480}, Case{200, 720}, Case{200, 1080}, Case{400, 1080}, Case{200, 150}}) {
    SCOPED_TRACE(testing::Message() << c.source << " -> " << c.output);
    RowTable t;
    t.Build(c.source, c.output);
    ASSERT_EQ(t.rows.size(), static_cast<size_t>(c.output));
    // The whole number of output rows a source row can count on: 480 / 200 gives 2. Shrinking 200
    // to 150 would give 0 and is raised to 1, but neither branch at the end takes that case, so
    // only its range and order are checked.
    const int k = std::max(1, c.output / c.source);
    std::vector<int> crisp(static_cast<size_t>(c.source));
    for (size_t y = 0; y < t.rows.size(); ++y) {
      const RowTable::Row r = t.rows[y];
      ASSERT_LT(r.source, c.source);
      ASSERT_LT(r.weight, 256);
      if (y > 0) {
        ASSERT_GE(r.source, t.rows[y - 1].source);  // top to bottom, nothing skipped back
      }
      // Weight 0 marks an output row that shows its source row unmixed; other weights are blends
      // and do not count as crisp.
      if (r.weight == 0) ++crisp[r.source];
    }
    if (c.output % c.source == 0) {
      for (int n : crisp) EXPECT_EQ(n, k);  // every row exactly k tall
    } else if (c.output > c.source) {
      // Every source row keeps at least k - 1 crisp rows: blending only where rows meet.
      for (int n : crisp) EXPECT_GE(n, k - 1);
    }
  }
}

TEST(FrameRows, ColumnsAreWholeReplication) {
  const std::vector<uint16_t> c = ColumnTable(320, 960);
  for (int x = 0; x < 960; ++x) ASSERT_EQ(c[static_cast<size_t>(x)], x / 3);
  // At 1440 / 320 = 4.5 the columns cannot be equally wide. Only the ends are pinned: the last
  // output column must show source column 319, not one past it.
  const std::vector<uint16_t> odd = ColumnTable(320, 1440);  // not a multiple: nearest
  EXPECT_EQ(odd.front(), 0);
  EXPECT_EQ(odd.back(), 319);
}

std::unique_ptr<Machine> GraphicsMachine() {
  auto m = std::make_unique<Machine>();
  m->mode = 19;
  // Red holds the low six bits of the index and green the high six, so no two of the 256 entries
  // are alike and a wrong pixel value cannot pass for the right colour.
  for (int i = 0; i < 256; ++i) m->dac[i][0] = i & 63, m->dac[i][1] = (i >> 2) & 63, m->dac[i][2] = 63 - (i & 63);
  // Neighbouring pixels differ by 7 across and 3 down, modulo 256, so a picture shifted by one
  // pixel does not match.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) m->display[y * 320 + x] = static_cast<uint8_t>(x * 7 + y * 3);
  return m;
}

// Wraps one rectangle as a list, so that a comparison checks the number of rectangles as well as
// the place.
std::vector<Rect> Rects(Rect r) { return {r}; }

// A target whose rows are three pixels longer than the picture, prefilled with a marker value.
// Drawing that mistakes the width for the pitch skews the picture, and drawing past the width
// overwrites the marker.
struct Output {
  Output(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w + 3) * h, 0x12345678u) {}
  int width, height;
  int pitch() const { return width + 3; }
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * pitch() + x]; }
};

TEST(FrameRenderer, DrawsAllOnceThenOnlyThePixelsThatChanged) {
  auto m = GraphicsMachine();
  Output out(960, 720);
  FrameRenderer f(kArgb8888);
  const LayoutOptions o;
  // The second argument shows the text cursor, the third the pause sign. The renderer returns only
  // what differs from the frame it drew before, so the same renderer and the same buffer have to
  // be used from call to call.
  auto rects = f.Render(*m, true, false, out.pixels.data(), out.pitch(), out.width, out.height, o);
  ASSERT_EQ(rects, Rects({0, 0, 960, 720}));
  EXPECT_TRUE(f.Render(*m, true, false, out.pixels.data(), out.pitch(), out.width, out.height, o).empty());

  // Crisp rows show their pixel exactly, whole columns three wide.
  uint32_t palette[256];
  ExpandPalette(m->dac, kArgb8888, palette);
  RowTable t;
  t.Build(200, 720);
  for (int y = 0; y < 720; ++y) {
    // A blended row need not match any palette entry, so only crisp rows can be compared exactly.
    if (t.rows[static_cast<size_t>(y)].weight) continue;
    // 37 leaves 1 when divided by 3, so successive samples fall on the first, second and third
    // output column of a source pixel.
    for (int x = 0; x < 960; x += 37)
      ASSERT_EQ(out.At(x, y), palette[m->display[t.rows[static_cast<size_t>(y)].source * 320 + x / 3]])
          << x << "," << y;
  }

  // One pixel on row 100: only the output pixels that show it.
  m->display[100 * 320 + 5] ^= 0xFF;
  rects = f.Render(*m, true, false, out.pixels.data(), out.pitch(), out.width, out.height, o);
  ASSERT_EQ(rects.size(), 1u);
  int first = 0, last = 0;
  // The span is inclusive at both ends, hence the + 1 in the height below. Source column 5 starts
  // at output column 5 * 3 = 15.
  ASSERT_TRUE(t.OutputSpan(100, 100, first, last));
  EXPECT_EQ(rects[0], (Rect{15, first, 3, last - first + 1}));
  // A source row is 720 / 200 = 3.6 output rows tall, so with partly covered rows at both ends it
  // touches five at most.
  EXPECT_LE(rects[0].h, 5);
  for (int y = first; y <= last; ++y) {
    if (t.rows[static_cast<size_t>(y)].weight == 0 && t.rows[static_cast<size_t>(y)].source == 100) {
      // Column 16 is the middle of the three, 15 to 17, that show source column 5.
      EXPECT_EQ(out.At(16, y), palette[m->display[100 * 320 + 5]]) << y;
    }
  }
  // Two pixels far apart: two rectangles. A DAC change: the whole picture.
  m->display[10 * 320] ^= 1, m->display[190 * 320 + 300] ^= 1;
  EXPECT_EQ(f.Render(*m, true, false, out.pixels.data(), out.pitch(), out.width, out.height, o).size(), 2u);
  // Pixels anywhere may use the changed entry, so the display bytes alone cannot tell what to
  // redraw.
  m->dac[3][0] ^= 1;
  rects = f.Render(*m, true, false, out.pixels.data(), out.pitch(), out.width, out.height, o);
  EXPECT_EQ(rects, Rects({0, 0, 960, 720}));
}

TEST(FrameRenderer, BarsPauseAndResizeRedrawEverything) {
  auto m = GraphicsMachine();
  Output out(1000, 600);
  FrameRenderer f(kAbgr8888);
  const LayoutOptions o;
  f.Render(*m, true, false, out.pixels.data(), out.pitch(), out.width, out.height, o);
  // 600 * 4 / 3 = 800 columns leave 100 on each side, which puts column 50 inside the left bar.
  EXPECT_EQ(f.Layout().picture, (Rect{100, 0, 800, 600}));
  EXPECT_EQ(out.At(50, 300), 0xFF000000u);    // side bar, opaque black
  EXPECT_EQ(out.At(1000, 300), 0x12345678u);  // past the width, inside the pitch: untouched
  // Row 5 lies far above the sign's writing in the middle, so a change here comes from the
  // dimming.
  const uint32_t before = out.At(500, 5);
  auto rects = f.Render(*m, true, true, out.pixels.data(), out.pitch(), out.width, out.height, o);
  EXPECT_EQ(rects.size(), 1u);
  EXPECT_NE(out.At(500, 5), before);  // dimmed
  EXPECT_EQ(m->display[0], 0);        // the machine never sees it
  // Still paused and otherwise unchanged: nothing is redrawn, and the dimming is not applied a
  // second time.
  EXPECT_TRUE(f.Render(*m, true, true, out.pixels.data(), out.pitch(), out.width, out.height, o).empty());
  f.Render(*m, true, false, out.pixels.data(), out.pitch(), out.width, out.height, o);
  // Dimming loses low bits, so the exact colour can only come back by drawing from the machine
  // again, not by brightening the output.
  EXPECT_EQ(out.At(500, 5), before);
  // Only the size shrinks; the buffer keeps its pitch of 1003. 640x480 is exactly 4:3, so there
  // are no bars.
  rects = f.Render(*m, true, false, out.pixels.data(), out.pitch(), 640, 480, o);
  EXPECT_EQ(rects, Rects({0, 0, 640, 480}));
}

// A change under a notice of several lines redraws its whole band: the
// picture under it comes out as a full redraw's, dimmed once, not twice.
TEST(FrameRenderer, AChangeUnderANoticeOfSeveralLinesRedrawsItsWholeBand) {
  const std::string notice = "Can't save the state: No space left on device, nor anywhere else";
  auto m = GraphicsMachine();
  Output out(640, 400), fresh(640, 400);
  FrameRenderer f(kArgb8888), g(kArgb8888);
  const LayoutOptions o;
  f.Render(*m, true, false, out.pixels.data(), out.pitch(), out.width, out.height, o, notice);
  const OverlayBand band = OverlayBandOf(640, 400, notice);
  ASSERT_GT(band.h, 12 * 2) << "the notice takes one line";
  for (int x = 0; x < 320; ++x) m->display[(band.y / 2) * 320 + x] ^= 0x5A;  // the band's top row
  f.Render(*m, true, false, out.pixels.data(), out.pitch(), out.width, out.height, o, notice);
  g.Render(*m, true, false, fresh.pixels.data(), fresh.pitch(), fresh.width, fresh.height, o, notice);
  for (int y = band.y; y < 400; ++y)
    for (int x = 0; x < 640; x += 7) ASSERT_EQ(out.At(x, y), fresh.At(x, y)) << x << "," << y;
}

// The split timer's corner: whatever came before (a longer line, a change of
// the picture under the box, a notice, the pause), the output is what a fresh
// renderer draws with the same line, a change of the line redraws only the
// box, and the machine never sees it.
TEST(FrameRenderer, TheCornerLineLeavesNoTraceAndRedrawsOnlyItsBox) {
  auto m = GraphicsMachine();
  const std::vector<uint8_t> display(m->display, m->display + 320 * 200);
  Output out(960, 720);
  FrameRenderer f(kArgb8888);
  const LayoutOptions o;
  f.Render(*m, true, false, out.pixels.data(), out.pitch(), out.width, out.height, o);
  struct Step {
    const char* corner;
    bool changeUnder, paused;
    const char* notice;
  };
  const Step steps[] = {
      {"L1 0.0 / 39.8", false, false, ""},
      {"L1 12.4 / 39.8", false, false, ""},
      {"L1 12.4", false, false, ""},
      {"L1 12.4", true, false, ""},
      {"L2 1.0", false, false, "Level 1: 12.4 s"},
      {"L2 1.1", true, true, ""},
      {"L2 1.1", false, false, ""},
      {"", false, false, ""},
  };
  bool plain = true;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << '"' << s.corner << "\"" << (s.changeUnder ? ", changed under" : "")
                                    << (s.paused ? ", paused" : "") << ", notice \"" << s.notice << '"');
    if (s.changeUnder)
      for (int y = 18; y < 34; ++y)
        for (int x = 240; x < 320; ++x) m->display[y * 320 + x] ^= 0x33;
    f.SetCorner(s.corner);
    const std::vector<Rect> rects =
        f.Render(*m, true, s.paused, out.pixels.data(), out.pitch(), out.width, out.height, o, s.notice);
    Output fresh(960, 720);
    FrameRenderer g(kArgb8888);
    g.SetCorner(s.corner);
    g.Render(*m, true, s.paused, fresh.pixels.data(), fresh.pitch(), fresh.width, fresh.height, o, s.notice);
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 960; ++x) ASSERT_EQ(out.At(x, y), fresh.At(x, y)) << x << "," << y;
    if (plain && !s.changeUnder && !s.paused && *s.notice == '\0') {
      // Only the picture under the old and the new box.
      ASSERT_FALSE(rects.empty());
      for (const Rect& r : rects) EXPECT_LT(r.y + r.h, 120) << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
    plain = !s.paused && *s.notice == '\0';  // the next step draws no more than its box
  }
  // Changed under twice: as it was.
  EXPECT_TRUE(std::equal(display.begin(), display.end(), m->display));
}

TEST(FrameRenderer, RowsStayEvenWhenTheHeightIsNoMultiple) {
  // 200 rows shown 2.4 output rows tall: plain nearest-neighbour would give rows
  // of 2 and 3, a plain smooth scale would blur every row into its neighbours.
  // Each row must show its own colour, undiluted, in one or two output rows.
  auto m = GraphicsMachine();
  // Rows alternate between black and white, so an output row mixed from two neighbours is grey and
  // counts for neither.
  for (int y = 0; y < 200; ++y) std::memset(m->display + y * 320, y % 2 ? 15 : 0, 320);
  m->dac[0][0] = m->dac[0][1] = m->dac[0][2] = 0;
  m->dac[15][0] = m->dac[15][1] = m->dac[15][2] = 63;
  Output out(640, 480);
  FrameRenderer f(kArgb8888);
  f.Render(*m, true, false, out.pixels.data(), out.pitch(), out.width, out.height, LayoutOptions{});
  std::vector<int> pure(200, 0);
  for (int y = 0; y < 480; ++y) {
    const uint32_t c = out.At(320, y);
    // The source row nominally at this height. The crisp rows may sit slightly off it, so the rows
    // above and below are tried too; having the opposite colour, they never count together with
    // the row itself.
    const int row = y * 200 / 480;
    for (int r = std::max(0, row - 1); r <= std::min(199, row + 1); ++r)
      if (c == (r % 2 ? 0xFFFFFFFFu : 0xFF000000u)) ++pure[r];
  }
  for (int r = 0; r < 200; ++r) {
    EXPECT_GE(pure[r], 1) << "row " << r;
    EXPECT_LE(pure[r], 2) << "row " << r;
  }
}

TEST(FrameRenderer, TextModeRedrawsChangedCellsAndTheBlinkingCursor) {
  auto m = std::make_unique<Machine>();
  m->mode = 3;
  m->cursorRow = 5, m->cursorColumn = 3;
  Output out(720, 400);
  FrameRenderer f(kArgb8888);
  const LayoutOptions square{Aspect::Square, false};
  // 80 * 9 = 720 and 25 * 16 = 400, so one dot is one output pixel and the rectangles below are
  // plain cell positions.
  f.Render(*m, true, false, out.pixels.data(), out.pitch(), 720, 400, square);
  std::vector<uint8_t> rgb(720 * 400 * 3);
  m->text[20][10] = TextCell{'A', 0x1E};
  auto rects = f.Render(*m, true, false, out.pixels.data(), out.pitch(), 720, 400, square);
  EXPECT_EQ(rects, Rects({10 * 9, 20 * 16, 9, 16}));
  rects = f.Render(*m, false, false, out.pixels.data(), out.pitch(), 720, 400, square);  // the cursor blinks off
  EXPECT_EQ(rects, Rects({3 * 9, 5 * 16, 9, 16}));
  // Every pixel as the whole-screen renderer has it.
  RenderTextScreen(*m, rgb.data(), false);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 720; ++x) {
      // The reference is packed, three bytes a pixel without padding, while the output has its
      // longer pitch. It is drawn without the cursor, to match the last frame.
      const uint8_t* p = &rgb[(static_cast<size_t>(y) * 720 + x) * 3];
      ASSERT_EQ(out.At(x, y), PackPixel(kArgb8888, p[0], p[1], p[2])) << x << "," << y;
    }
}

std::unique_ptr<Machine> TextMachine() {
  auto m = std::make_unique<Machine>();
  m->mode = 3;
  // Character codes wrap at 256, but neighbouring cells still differ. The cursor's cell, row 7 and
  // column 9, is not among those the cases below change.
  for (int r = 0; r < kTextRows; ++r)
    for (int c = 0; c < kTextColumns; ++c) m->text[r][c] = TextCell{static_cast<uint8_t>(r * 80 + c), 0x1B};
  m->cursorRow = 7, m->cursorColumn = 9;
  return m;
}

TEST(FrameRenderer, ChangedRectanglesCoverEveryChangedPixelAndLittleMore) {
  // After each change the output must be the picture drawn afresh, every
  // output pixel that differs from before must be inside a returned
  // rectangle, and a small change must give small rectangles.
  struct Case {
    const char* what;
    bool text;
    int width, height;
    void (*change)(Machine&);
    size_t maxRects;
    int64_t maxArea;  // of all the rectangles together; 0: exactly the whole output
  };
  // The area bounds follow from how many output pixels a source pixel can touch. At 640x480 it is
  // 2 wide and 2.4 tall, and 2.4 rows can overlap four output rows, hence 2 * 4. A text cell at
  // 960x720 is 12 by 28.8, hence 13 * 29.
  const Case cases[] = {
      {"one pixel", false, 960, 720, [](Machine& m) { m.display[77 * 320 + 160] ^= 0x55; }, 1, 3 * 5},
      {"one pixel, rows 2.4 tall", false, 640, 480, [](Machine& m) { m.display[2 * 320 + 319] ^= 1; }, 1, 2 * 4},
      {"one pixel, columns not a multiple", false, 1000, 750, [](Machine& m) { m.display[199 * 320] ^= 1; }, 1, 4 * 5},
      {"a worm's frame: head, tail, score", false, 960, 720,
       [](Machine& m) {
         // Head, tail and score lie so far apart that a box round any two of them would exceed the
         // 4000 pixels allowed.
         for (int y = 60; y < 64; ++y) m.display[y * 320 + 100] ^= 3, m.display[y * 320 + 103] ^= 3;  // the head
         m.display[150 * 320 + 250] ^= 1;                                                             // the tail's end
         for (int x = 280; x < 300; ++x) m.display[4 * 320 + x] ^= 9;                                 // the score
       },
       3, 4000},
      {"a staircase over neighbouring rows", false, 640, 480,
       [](Machine& m) {
         // One pixel a row, from column 80 on row 40 to column 158 on row 79. The box round them
         // is about 160 by 96 output pixels, 15360, and the limit is 5120, so a single rectangle
         // fails.
         for (int y = 40; y < 80; ++y) m.display[y * 320 + y * 2] ^= 1;
       },
       kMaxDirtyRects, 80 * 40 * 2 * 12 / 5 / 3},  // a third of the box around it
      {"dust all over", false, 960, 720,
       [](Machine& m) {
         // 7919 shares no factor with 64000, so the 300 positions are distinct and no pixel is
         // flipped back by a second ^= 1.
         for (int i = 0; i < 300; ++i) m.display[(i * 7919) % 64000] ^= 1;
       },
       kMaxDirtyRects, 960 * 720},
      {"the output narrower than the picture", false, 200, 150,
       [](Machine& m) {
         for (int x = 0; x < 320; ++x) m.display[100 * 320 + x] ^= 1;
       },
       1, 200 * 2},
      {"a DAC change: the whole picture", false, 960, 720, [](Machine& m) { m.dac[9][1] ^= 1; }, 1, 0},
      {"a mode change: everything", false, 960, 720, [](Machine& m) { m.mode = 3; }, 1, 0},
      {"a text cell", true, 960, 720, [](Machine& m) { m.text[12][70].attribute = 0x4F; }, 1, 13 * 29},
      {"text cells on two rows", true, 1440, 1080,
       [](Machine& m) {
         // The first and last cells test the picture's corners. Each is 18 by 43.2 output pixels,
         // so 44 rows at most.
         m.text[0][0].character = 'x';
         m.text[24][79].character = 'y';
       },
       2, 2 * 18 * 44},
      {"a text cell, 8-dot cells", true, 640, 480, [](Machine& m) { m.text[3][3].character = 'q'; }, 1, 8 * 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = c.text ? TextMachine() : GraphicsMachine();
    Output out(c.width, c.height);
    FrameRenderer f(kArgb8888);
    f.Render(*m, true, false, out.pixels.data(), out.pitch(), c.width, c.height, {});
    const std::vector<uint32_t> before = out.pixels;
    c.change(*m);
    const std::vector<Rect> rects = f.Render(*m, true, false, out.pixels.data(), out.pitch(), c.width, c.height, {});
    // A renderer with no earlier frame draws everything, which makes its output the reference for
    // the partial redraw.
    Output fresh(c.width, c.height);
    FrameRenderer whole(kArgb8888);
    whole.Render(*m, true, false, fresh.pixels.data(), fresh.pitch(), c.width, c.height, {});

    ASSERT_FALSE(rects.empty());
    EXPECT_LE(rects.size(), c.maxRects);
    int64_t area = 0;
    for (const Rect& r : rects) {
      // Overlapping rectangles count twice here, so overlap uses up the allowance as well.
      area += int64_t{r.w} * r.h;
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= c.width && r.y + r.h <= c.height)
          << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
    if (c.maxArea == 0)
      EXPECT_EQ(rects, Rects({0, 0, c.width, c.height}));
    else
      EXPECT_LE(area, c.maxArea);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        ASSERT_EQ(out.At(x, y), fresh.At(x, y)) << "not the picture at " << x << "," << y;
        // A rectangle may include unchanged pixels; the area bound limits those. The reverse is
        // the error: a presenter that copies only the rectangles would leave a changed pixel
        // outside them stale.
        if (before[static_cast<size_t>(y) * out.pitch() + x] == out.At(x, y)) continue;
        const bool covered = std::any_of(rects.begin(), rects.end(), [&](const Rect& r) {
          return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
        });
        ASSERT_TRUE(covered) << "changed but in no rectangle: " << x << "," << y;
      }
  }
}

TEST(FrameRenderer, TextNarrowerThanItsScreenLeavesOutTheNinthColumnNotAGlyphs) {
  // 720 columns shown in 640: the nearest column would drop a column of every
  // glyph; the cells are drawn 8 dots wide instead, as a VGA in 8-dot mode.
  auto m = std::make_unique<Machine>();
  m->mode = 3;
  for (int r = 0; r < kTextRows; ++r)
    for (int c = 0; c < kTextColumns; ++c) m->text[r][c] = TextCell{static_cast<uint8_t>(r * 80 + c), 0x1B};
  m->cursorRow = 7, m->cursorColumn = 9;
  EXPECT_TRUE(NarrowText(640, 480, {}));
  EXPECT_FALSE(NarrowText(960, 720, {}));
  // Exactly 720 columns still hold nine dots a cell, so this width is not narrow.
  EXPECT_FALSE(NarrowText(720, 400, {Aspect::Square, false}));

  Output out(640, 400);
  FrameRenderer f(kArgb8888);
  f.Render(*m, true, false, out.pixels.data(), out.pitch(), 640, 400, {Aspect::Square, false});
  EXPECT_EQ(f.Layout().picture, (Rect{0, 0, 640, 400}));
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i)
    colours[i] = PackPixel(kArgb8888, kTextPalette[i][0], kTextPalette[i][1], kTextPalette[i][2]);
  std::vector<uint32_t> cell(8 * kCellHeight);
  for (int r = 0; r < kTextRows; ++r)
    for (int c = 0; c < kTextColumns; ++c) {
      // Each cell is drawn alone, 8 dots wide, and looked up at c * 8, r * 16. The cursor is on
      // here as in the frame, which matters for the cell at row 7, column 9.
      RenderTextCell(*m, r, c, true, colours, cell.data(), 8, 8);
      for (int y = 0; y < kCellHeight; ++y)
        for (int x = 0; x < 8; ++x)
          ASSERT_EQ(out.At(c * 8 + x, r * kCellHeight + y), cell[static_cast<size_t>(y) * 8 + x])
              << "cell " << r << "," << c << " pixel " << x << "," << y;
    }
  // Wide enough again: nine dots a cell.
  Output wide(720, 400);
  // The same renderer gets a new size and a new buffer, so it has to redraw everything and drop
  // the 8-dot cells.
  f.Render(*m, true, false, wide.pixels.data(), wide.pitch(), 720, 400, {Aspect::Square, false});
  std::vector<uint8_t> rgb(720 * 400 * 3);
  RenderTextScreen(*m, rgb.data(), true);
  for (int y = 0; y < 400; y += 3)
    for (int x = 0; x < 720; ++x) {
      const uint8_t* p = &rgb[(static_cast<size_t>(y) * 720 + x) * 3];
      ASSERT_EQ(wide.At(x, y), PackPixel(kArgb8888, p[0], p[1], p[2])) << x << "," << y;
    }
}

}  // namespace
}  // namespace platform
