// The picture in an SDL renderer: the DAC's colours, the picture's rectangle
// and its scaling, the text screen, and what counts as a change.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "host/sdl/present.h"
#include "host/textrender.h"

namespace host::sdl {
namespace {

TEST(SdlPresent, DacComponentsWidenToEightBits) {
  const uint8_t cases[][2] = {{0, 0}, {1, 4}, {15, 60}, {16, 65}, {21, 85}, {42, 170}, {62, 251}, {63, 255}};
  for (const auto& c : cases) EXPECT_EQ(Dac6To8(c[0]), c[1]) << int{c[0]};
  uint8_t dac[256][3] = {};
  dac[7][0] = 63, dac[7][1] = 0, dac[7][2] = 21;
  dac[255][0] = dac[255][1] = dac[255][2] = 42;
  uint32_t argb[256];
  ExpandPalette(dac, argb);
  EXPECT_EQ(argb[0], 0xFF000000u);
  EXPECT_EQ(argb[7], 0xFFFF0055u);
  EXPECT_EQ(argb[255], 0xFFAAAAAAu);
}

TEST(SdlPresent, PictureRectanglesForWindowSizes) {
  struct Case {
    int outW, outH, srcW, srcH;
    Aspect aspect;
    bool integer;
    SDL_Rect picture;
    int px, py;
  };
  const Aspect C = Aspect::FourThree, S = Aspect::Square;
  const Case cases[] = {
      {640, 480, 320, 200, C, false, {0, 0, 640, 480}, 2, 2},
      {1280, 960, 320, 200, C, false, {0, 0, 1280, 960}, 4, 4},
      {1920, 1080, 320, 200, C, false, {240, 0, 1440, 1080}, 4, 5},     // pillarbox
      {800, 800, 320, 200, C, false, {0, 100, 800, 600}, 2, 3},         // letterbox
      {200, 150, 320, 200, C, false, {0, 0, 200, 150}, 1, 1},           // smaller than the screen
      {1440, 1080, 720, 400, C, false, {0, 0, 1440, 1080}, 2, 2},       // the text screen
      {640, 400, 320, 200, S, false, {0, 0, 640, 400}, 2, 2},
      {1000, 700, 320, 200, S, false, {0, 37, 1000, 625}, 3, 3},
      {1000, 700, 320, 200, S, true, {20, 50, 960, 600}, 3, 3},
      {1920, 1080, 320, 200, C, true, {293, 40, 1333, 1000}, 4, 5},     // rows exactly 5 tall
      {800, 600, 320, 200, C, true, {0, 0, 800, 600}, 2, 3},
      {700, 600, 320, 200, C, true, {83, 100, 533, 400}, 1, 2},         // 3 would be too wide
      {300, 190, 320, 200, S, true, {-10, -5, 320, 200}, 1, 1},         // never below one
  };
  for (const Case& c : cases) {
    const PictureLayout l = LayOutPicture(c.outW, c.outH, c.srcW, c.srcH, c.aspect, c.integer);
    SCOPED_TRACE(testing::Message() << c.outW << "x" << c.outH << " from " << c.srcW << "x" << c.srcH
                                    << (c.aspect == C ? " 4:3" : " square") << (c.integer ? " integer" : ""));
    EXPECT_EQ(l.picture.x, c.picture.x);
    EXPECT_EQ(l.picture.y, c.picture.y);
    EXPECT_EQ(l.picture.w, c.picture.w);
    EXPECT_EQ(l.picture.h, c.picture.h);
    EXPECT_EQ(l.prescaleX, c.px);
    EXPECT_EQ(l.prescaleY, c.py);
  }
}

// A software renderer drawing into a surface of the given size.
class Output {
 public:
  Output(int width, int height)
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer_(SDL_CreateSoftwareRenderer(surface_)) {}
  ~Output() {
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  SDL_Renderer* renderer() const { return renderer_; }
  uint32_t At(int x, int y) const {
    return static_cast<const uint32_t*>(surface_->pixels)[y * surface_->pitch / 4 + x] | 0xFF000000u;
  }

 private:
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
};

std::unique_ptr<Machine> GraphicsMachine() {
  auto m = std::make_unique<Machine>();
  m->mode = 19;
  for (int i = 0; i < 256; ++i) m->dac[i][0] = i & 63, m->dac[i][1] = (i >> 2) & 63, m->dac[i][2] = 63 - (i & 63);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) m->display[y * 320 + x] = static_cast<uint8_t>(x * 7 + y * 3);
  return m;
}

uint32_t Colour(const Machine& m, uint8_t index) {
  uint32_t palette[256];
  ExpandPalette(m.dac, palette);
  return palette[index];
}

TEST(SdlPresent, WholeMultiplesAreExactNearestNeighbour) {
  auto m = GraphicsMachine();
  Output out(640, 400);
  Presenter p(out.renderer(), Aspect::Square, false);
  ASSERT_TRUE(p.Capture(*m, true));
  p.Draw();
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(out.At(x, y), Colour(*m, m->display[(y / 2) * 320 + x / 2])) << x << "," << y;
}

TEST(SdlPresent, FourThreeFillsItsRectangleAndLeavesTheBarsBlack) {
  auto m = GraphicsMachine();
  std::memset(m->display, 9, kScreenBytes);
  Output out(1000, 600);
  Presenter p(out.renderer(), Aspect::FourThree, false);
  p.Capture(*m, true);
  p.Draw();
  const uint32_t ink = Colour(*m, 9);
  for (int y = 0; y < 600; y += 7) {
    EXPECT_EQ(out.At(0, y), 0xFF000000u);
    EXPECT_EQ(out.At(99, y), 0xFF000000u);
    EXPECT_EQ(out.At(100, y), ink);
    EXPECT_EQ(out.At(500, y), ink);
    EXPECT_EQ(out.At(899, y), ink);
    EXPECT_EQ(out.At(900, y), 0xFF000000u);
  }
}

TEST(SdlPresent, RowsStayEvenWhenTheHeightIsNoMultiple) {
  // 200 rows shown 2.4 output rows tall: plain nearest-neighbour would give rows
  // of 2 and 3, a plain smooth scale would blur every row into its neighbours.
  // Each row must show its own colour, undiluted, in one or two output rows.
  auto m = GraphicsMachine();
  for (int y = 0; y < 200; ++y) std::memset(m->display + y * 320, y % 2 ? 15 : 0, 320);
  m->dac[0][0] = m->dac[0][1] = m->dac[0][2] = 0;
  m->dac[15][0] = m->dac[15][1] = m->dac[15][2] = 63;
  Output out(640, 480);
  Presenter p(out.renderer(), Aspect::FourThree, false);
  p.Capture(*m, true);
  p.Draw();
  std::vector<int> pure(200, 0);
  for (int y = 0; y < 480; ++y) {
    const uint32_t c = out.At(320, y);
    const int row = y * 200 / 480;
    for (int r = std::max(0, row - 1); r <= std::min(199, row + 1); ++r)
      if (c == (r % 2 ? 0xFFFFFFFFu : 0xFF000000u)) ++pure[r];
  }
  for (int r = 0; r < 200; ++r) {
    EXPECT_GE(pure[r], 1) << "row " << r;
    EXPECT_LE(pure[r], 2) << "row " << r;
  }
}

TEST(SdlPresent, OnlyAChangeOfTheShownPictureCounts) {
  auto m = GraphicsMachine();
  Output out(320, 200);
  Presenter p(out.renderer(), Aspect::Square, false);
  EXPECT_TRUE(p.Capture(*m, true));
  EXPECT_FALSE(p.Capture(*m, true));
  m->display[64000] = 99;  // behind the visible screen
  m->display[65535] = 99;
  EXPECT_FALSE(p.Capture(*m, false));  // the cursor does not blink in graphics mode
  m->display[63999] ^= 1;
  EXPECT_TRUE(p.Capture(*m, true));
  EXPECT_FALSE(p.Capture(*m, true));
  m->dac[200][2] ^= 1;
  EXPECT_TRUE(p.Capture(*m, true));
  p.Draw();
  EXPECT_EQ(out.At(319, 199), Colour(*m, m->display[63999]));

  m->mode = 3;
  EXPECT_TRUE(p.Capture(*m, true));
  EXPECT_FALSE(p.Capture(*m, true));
  EXPECT_TRUE(p.Capture(*m, false));  // the cursor blinked
  m->display[0] ^= 1;
  EXPECT_FALSE(p.Capture(*m, false));  // display memory is not shown in text mode
  m->text[24][79].character = 'x';
  EXPECT_TRUE(p.Capture(*m, false));
  m->cursorColumn = 5;
  EXPECT_TRUE(p.Capture(*m, false));
  m->cursorVisible = false;
  EXPECT_FALSE(p.Capture(*m, true)) << "a hidden cursor does not blink";
}

TEST(SdlPresent, TextModeShowsTheRenderedTextScreenWithItsCursor) {
  auto m = std::make_unique<Machine>();
  const char* line = "Can't find zazid2.pcx \xC4\xC4\xB3";
  for (int i = 0; line[i]; ++i) m->text[3][i] = TextCell{static_cast<uint8_t>(line[i]), 11};
  m->text[4][0] = TextCell{0xDB, 0x1E};
  m->cursorRow = 4, m->cursorColumn = 1;
  std::vector<uint8_t> on(kTextPixelWidth * kTextPixelHeight * 3), off(on.size());
  RenderTextScreen(*m, on.data(), true);
  RenderTextScreen(*m, off.data(), false);
  ASSERT_NE(on, off);
  Output out(kTextPixelWidth, kTextPixelHeight);
  Presenter p(out.renderer(), Aspect::Square, false);
  for (bool cursor : {true, false}) {
    ASSERT_TRUE(p.Capture(*m, cursor));
    p.Draw();
    const std::vector<uint8_t>& want = cursor ? on : off;
    for (int y = 0; y < kTextPixelHeight; ++y)
      for (int x = 0; x < kTextPixelWidth; ++x) {
        const uint8_t* rgb = &want[(y * kTextPixelWidth + x) * 3];
        ASSERT_EQ(out.At(x, y), 0xFF000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2]) << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace host::sdl
