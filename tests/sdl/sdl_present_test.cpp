// The picture in the window, both ways: straight into the window's surface,
// and through a renderer's textures. Under SDL's dummy video driver and its
// software renderer both must give the same pixels, redraw only what changed,
// and show the machine's picture as the host renders it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/picture/textrender.h"
#include "platform/sdl/present.h"
#include "support/harness.h"

namespace platform::sdl {
using namespace ::host;
namespace {

class SdlPresent : public testing::Test {
 protected:
  void SetUp() override {
    // SDL chooses its video driver while the subsystem starts, so this has to come first. The 1
    // replaces a driver already named in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

// One way to the window, and the window's pixels as 0xRRGGBB.
class Output {
 public:
  virtual ~Output() = default;
  virtual uint32_t At(int x, int y) const = 0;
  Presenter& presenter() { return *presenter_; }
  int width = 0, height = 0;

 protected:
  // Reads the pixels as 32-bit words, so the surface must have four bytes a pixel. The pitch is in
  // bytes, hence the division: with a pitch of 2560, pixel (3, 2) is word 2 * 2560 / 4 + 3 = 1283.
  // SDL_GetRGB leaves out alpha and unused bits, which lets surfaces of different formats be
  // compared.
  static uint32_t Read(const SDL_Surface* s, int x, int y) {
    uint8_t r, g, b;
    SDL_GetRGB(static_cast<const uint32_t*>(s->pixels)[y * s->pitch / 4 + x], s->format, &r, &g, &b);
    return uint32_t{r} << 16 | uint32_t{g} << 8 | b;
  }
  // Made on a window or renderer that the derived class owns. Members of the base are destroyed
  // after the derived destructor has run, so each derived class resets this itself before it frees
  // what the presenter was made on.
  std::unique_ptr<Presenter> presenter_;
};

// The surface path: a window of the dummy driver, read back from its surface.
class WindowOutput final : public Output {
 public:
  WindowOutput(int w, int h, const LayoutOptions& options) {
    window_ = SDL_CreateWindow("test", 0, 0, w, h, SDL_WINDOW_HIDDEN);
    presenter_ = MakeSurfacePresenter(window_, options);
    width = w, height = h;
  }
  ~WindowOutput() override {
    presenter_.reset();
    SDL_DestroyWindow(window_);
  }
  // The surface belongs to the window and may be replaced by SDL, so it is asked for at each read
  // and never freed here.
  uint32_t At(int x, int y) const override { return Read(SDL_GetWindowSurface(window_), x, y); }

 private:
  SDL_Window* window_;
};

// The texture path: SDL's software renderer drawing into a surface.
class TextureOutput final : public Output {
 public:
  TextureOutput(int w, int h, const LayoutOptions& options)
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer_(SDL_CreateSoftwareRenderer(surface_)) {
    presenter_ = MakeTexturePresenter(renderer_, options);
    width = w, height = h;
  }
  // Undoes the construction in reverse: the presenter was made on the renderer, and the renderer
  // draws into the surface.
  ~TextureOutput() override {
    presenter_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  uint32_t At(int x, int y) const override { return Read(surface_, x, y); }

 private:
  // Must stay declared before the renderer: members are initialised in this order, and the
  // renderer is created from the surface.
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
};

// A 320 by 200 picture, one palette index a byte, filled the same way in each run.
std::unique_ptr<Machine> GraphicsMachine() {
  auto m = std::make_unique<Machine>();
  m->mode = 19;
  // DAC levels run from 0 to 63; entry 100 is 36, 52, 27. All three formulas repeat after 64
  // entries, so entries 1 and 65 have the same colour. A test that changes a display byte and
  // expects to see it must therefore change one of its low six bits, as XOR with 0x11, 0x5A or
  // 0xFF does.
  for (int i = 0; i < 256; ++i) m->dac[i][0] = i & 63, m->dac[i][1] = (i * 5) & 63, m->dac[i][2] = 63 - (i & 63);
  uint32_t seed = 7;
  for (size_t i = 0; i < kScreenBytes; ++i) {  // neighbouring rows and columns all differ
    seed = seed * 1103515245u + 12345u;
    // Takes bits 16 to 23, because the lowest bits of such a generator repeat after a few steps.
    m->display[i] = static_cast<uint8_t>(seed >> 16);
  }
  return m;
}

// Switches the machine to text mode and fills row 3 and the bottom row, leaving display memory and
// palette alone. The casts keep codes above 127, such as 0xC4, from turning negative where char is
// signed. The cursor is put in row 4, away from both lines.
void WriteText(Machine& m) {
  m.mode = 3;
  const char* line = "Runtime error 203: out of memory \xC4\xC4\xB3\xDB";
  for (int i = 0; line[i]; ++i) m.text[3][i] = TextCell{static_cast<uint8_t>(line[i]), 11};
  for (int c = 0; c < kTextColumns; ++c) m.text[24][c] = TextCell{static_cast<uint8_t>(c + 64), 0x1E};
  m.cursorRow = 4, m.cursorColumn = 1;
}

// The first pixel where the two windows differ, or "" when none does.
std::string FirstDifference(const Output& a, const Output& b) {
  // Takes the size from the first output, so both must be equally large.
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.At(x, y) != b.At(x, y)) {
        // Even two ints of 11 characters and two full eight-digit values need only 46 bytes with
        // the end mark.
        char text[64];
        std::snprintf(text, sizeof text, "%d,%d: %06X vs %06X", x, y, a.At(x, y), b.At(x, y));
        return text;
      }
  return "";
}

// Each step changes the same machine and presents it through the same two presenters, so a pixel
// left stale by a partial redraw on one path shows up as a difference. The sizes cover whole and
// broken scales.
TEST_F(SdlPresent, BothPathsGiveTheSameWindowPixels) {
  struct Case {
    int width, height;
    LayoutOptions options;
  };
  const Case cases[] = {
      {640, 480, {}},
      {960, 720, {}},
      {1920, 1080, {}},                       // 1440 wide: 4.5 columns a pixel
      {1000, 600, {}},                        // side bars
      {700, 600, {Aspect::FourThree, true}},  // whole rows, columns not a multiple
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.options.integerScale ? " integer" : ""));
    WindowOutput window(c.width, c.height, c.options);
    TextureOutput texture(c.width, c.height, c.options);
    auto m = GraphicsMachine();
    // Presents on both before comparing, so the two stay in step, and also demands that they agree
    // on whether anything was drawn.
    const auto both = [&](bool cursorOn, bool redraw) {
      const bool a = window.presenter().Present(*m, cursorOn, redraw);
      const bool b = texture.presenter().Present(*m, cursorOn, redraw);
      EXPECT_EQ(a, b);
      return a;
    };
    ASSERT_TRUE(both(true, false));
    EXPECT_EQ(FirstDifference(window, texture), "") << "first picture";
    const uint32_t shown = window.At(c.width / 2, c.height / 2);

    m->dac[m->display[100 * 320 + 160]][1] ^= 0x2A;  // the palette
    m->display[37 * 320 + 3] ^= 0x11;
    ASSERT_TRUE(both(true, false));
    EXPECT_EQ(FirstDifference(window, texture), "") << "after a palette change";

    // The last column of a single row, where a redraw that is one pixel too narrow would show.
    m->display[150 * 320 + 319] ^= 0x5A;  // a row alone
    ASSERT_TRUE(both(true, false));
    EXPECT_EQ(FirstDifference(window, texture), "") << "after a changed row";

    // The machine doesn't change here and no redraw is asked for, so the paused state alone must
    // make the next Present draw. The same holds when it is lifted.
    window.presenter().SetPaused(true);
    texture.presenter().SetPaused(true);
    ASSERT_TRUE(both(true, false));
    EXPECT_EQ(FirstDifference(window, texture), "") << "paused";
    EXPECT_NE(window.At(c.width / 2, c.height / 2), shown) << "the pause shows";
    window.presenter().SetPaused(false);
    texture.presenter().SetPaused(false);
    ASSERT_TRUE(both(true, false));
    EXPECT_EQ(FirstDifference(window, texture), "") << "after the pause";

    WriteText(*m);
    ASSERT_TRUE(both(true, false));
    EXPECT_EQ(FirstDifference(window, texture), "") << "text mode";
    // Nothing but the cursor's phase differs from the step before.
    ASSERT_TRUE(both(false, false));
    EXPECT_EQ(FirstDifference(window, texture), "") << "text mode, the cursor blinked off";
  }
}

// At 640 by 400 with square pixels each source pixel covers a 2 by 2 block: window pixel (5, 7)
// shows display byte 3 * 320 + 2 = 962. The mask drops the top byte, which At never returns.
TEST_F(SdlPresent, WholeMultiplesAreExactNearestNeighbour) {
  auto m = GraphicsMachine();
  uint32_t palette[256];
  ExpandPalette(m->dac, kArgb8888, palette);
  WindowOutput window(640, 400, {Aspect::Square, false});
  TextureOutput texture(640, 400, {Aspect::Square, false});
  for (Output* out : std::initializer_list<Output*>{&window, &texture}) {
    ASSERT_TRUE(out->presenter().Present(*m, true, false));
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 640; ++x)
        ASSERT_EQ(out->At(x, y), palette[m->display[(y / 2) * 320 + x / 2]] & 0xFFFFFF) << x << "," << y;
  }
}

// RenderTextScreen is the reference, three bytes a pixel, and the window has the size of the text
// screen so that pixels match one to one. In the second round only the cursor has changed, and
// Present must still report a new picture.
TEST_F(SdlPresent, TextModeShowsTheRenderedTextScreenWithItsCursor) {
  auto m = std::make_unique<Machine>();
  WriteText(*m);
  WindowOutput window(kTextPixelWidth, kTextPixelHeight, {Aspect::Square, false});
  TextureOutput texture(kTextPixelWidth, kTextPixelHeight, {Aspect::Square, false});
  std::vector<uint8_t> rgb(kTextPixelWidth * kTextPixelHeight * 3);
  for (bool cursor : {true, false}) {
    RenderTextScreen(*m, rgb.data(), cursor);
    for (Output* out : std::initializer_list<Output*>{&window, &texture}) {
      ASSERT_TRUE(out->presenter().Present(*m, cursor, false));
      for (int y = 0; y < kTextPixelHeight; ++y)
        for (int x = 0; x < kTextPixelWidth; ++x) {
          const uint8_t* p = &rgb[(y * kTextPixelWidth + x) * 3];
          ASSERT_EQ(out->At(x, y), uint32_t{p[0]} << 16 | p[1] << 8 | p[2]) << x << "," << y << " cursor " << cursor;
        }
    }
  }
}

// The order counts: each Present is judged against the picture the previous one left. The false
// results guard against needless redraws, the true ones against missed changes.
TEST_F(SdlPresent, OnlyAChangeOfTheShownPictureIsPresented) {
  WindowOutput window(960, 720, {});
  TextureOutput texture(960, 720, {});
  for (Output* out : std::initializer_list<Output*>{&window, &texture}) {
    SCOPED_TRACE(out == &window ? "surface" : "texture");
    Presenter& p = out->presenter();
    auto m = GraphicsMachine();
    EXPECT_TRUE(p.Present(*m, true, false));
    EXPECT_FALSE(p.Present(*m, true, false));
    EXPECT_TRUE(p.Updated().empty());
    // The visible picture is 320 * 200 = 64000 bytes, so this is the first byte past it.
    m->display[64000] = 99;  // behind the visible screen
    m->display[65535] = 99;
    EXPECT_FALSE(p.Present(*m, false, false)) << "the cursor does not blink in graphics mode";
    EXPECT_TRUE(p.Present(*m, true, true)) << "a redraw asked for";
    m->dac[200][2] ^= 1;
    EXPECT_TRUE(p.Present(*m, true, false));

    m->mode = 3;
    EXPECT_TRUE(p.Present(*m, true, false));
    EXPECT_FALSE(p.Present(*m, true, false));
    EXPECT_TRUE(p.Present(*m, false, false)) << "the cursor blinked";
    m->display[0] ^= 1;
    EXPECT_FALSE(p.Present(*m, false, false)) << "display memory is not shown in text mode";
    m->text[24][79].character = 'x';
    EXPECT_TRUE(p.Present(*m, false, false));
    EXPECT_TRUE(p.Present(*m, true, false)) << "the cursor blinked on";
    // The cursor was switched on just before, so hiding it does change the picture. From then on
    // its phase makes no difference.
    m->cursorVisible = false;
    EXPECT_TRUE(p.Present(*m, true, false)) << "the cursor went";
    EXPECT_FALSE(p.Present(*m, false, false)) << "a hidden cursor does not blink";
  }
}

TEST_F(SdlPresent, OneChangedPixelUpdatesOnlyThePixelsThatShowIt) {
  WindowOutput window(960, 720, {});
  TextureOutput texture(960, 720, {});
  auto m = GraphicsMachine();
  ASSERT_TRUE(window.presenter().Present(*m, true, false));
  ASSERT_TRUE(texture.presenter().Present(*m, true, false));
  // The surface path reports window pixels and the texture path source pixels, which is why a full
  // redraw reads 960 by 720 in one and 320 by 200 in the other.
  EXPECT_EQ(window.presenter().Updated(), (std::vector<Rect>{{0, 0, 960, 720}}));
  EXPECT_EQ(texture.presenter().Updated(), (std::vector<Rect>{{0, 0, 320, 200}}));

  m->display[120 * 320 + 77] ^= 0xFF;
  ASSERT_TRUE(window.presenter().Present(*m, true, false));
  ASSERT_TRUE(texture.presenter().Present(*m, true, false));
  // Across, the scale is a whole 3, so column 77 starts at 231. Down, it is 720 / 200 = 3.6, so
  // the number of window rows for a source row isn't fixed, and the expected span comes from
  // RowTable.
  RowTable rows;
  rows.Build(200, 720);
  int first = 0, last = 0;
  ASSERT_TRUE(rows.OutputSpan(120, 120, first, last));
  EXPECT_EQ(window.presenter().Updated(), (std::vector<Rect>{{77 * 3, first, 3, last - first + 1}}));
  EXPECT_LE(last - first + 1, 5);
  EXPECT_EQ(texture.presenter().Updated(), (std::vector<Rect>{{77, 120, 1, 1}}));
  EXPECT_EQ(FirstDifference(window, texture), "");

  // A text cell: its own pixels.
  WriteText(*m);
  // Gets the full redraw for the change of mode out of the way, so that the next Present has one
  // cell to report.
  ASSERT_TRUE(window.presenter().Present(*m, true, false));
  ASSERT_TRUE(texture.presenter().Present(*m, true, false));
  m->text[10][40].character = 'Q';
  ASSERT_TRUE(texture.presenter().Present(*m, true, false));
  EXPECT_EQ(texture.presenter().Updated(),
            (std::vector<Rect>{{40 * kCellWidth, 10 * kCellHeight, kCellWidth, kCellHeight}}));
  ASSERT_TRUE(window.presenter().Present(*m, true, false));
  EXPECT_EQ(FirstDifference(window, texture), "");
}

// A name that isn't empty wins with or without a render node. An empty name counts as none, and
// then the render node alone decides between Gpu and Surface.
TEST(SdlDrawing, ARendererIsMadeOnlyWhereAGpuOrThePlayerAsksForIt) {
  struct Case {
    bool renderNode;
    const char* named;
    Drawing drawing;
  };
  const Case cases[] = {
      {false, nullptr, Drawing::Surface},  {false, "", Drawing::Surface},
      {true, nullptr, Drawing::Gpu},       {true, "", Drawing::Gpu},
      {false, "software", Drawing::Named}, {false, "opengl", Drawing::Named},
      {true, "opengles2", Drawing::Named},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseDrawing(c.renderNode, c.named), c.drawing)
        << "render node " << c.renderNode << ", named " << (c.named ? c.named : "(none)");
}

// The entries pile up in one folder, so the last check also shows that the render node is found
// among others. Plain files stand in for devices here: the name is what counts.
TEST(SdlDrawing, RenderNodesAreTheRenderDevicesOfTheFolder) {
  support::TempDir dir;
  const std::string path = dir.path.string();
  EXPECT_FALSE(HasRenderNode((dir.path / "missing").c_str()));
  EXPECT_FALSE(HasRenderNode(path.c_str())) << "empty";
  std::ofstream(dir.path / "card0").put('\0');  // a display controller: no renderer draws through it alone
  std::filesystem::create_directory(dir.path / "by-path");
  EXPECT_FALSE(HasRenderNode(path.c_str()));
  std::ofstream(dir.path / "renderD128").put('\0');
  EXPECT_TRUE(HasRenderNode(path.c_str()));
}

// The shifts are bit positions in a 32-bit pixel: ARGB8888 has red at 16, green at 8 and blue at
// 0. Formats with narrower or wider channels, or with three bytes a pixel, are refused.
TEST(SdlPixelFormat, EightBitChannelsAreDrawnDirectlyAndOthersNot) {
  struct Case {
    Uint32 format;
    bool direct;
    uint8_t red, green, blue;
  };
  const Case cases[] = {
      {SDL_PIXELFORMAT_ARGB8888, true, 16, 8, 0},  {SDL_PIXELFORMAT_RGB888, true, 16, 8, 0},
      {SDL_PIXELFORMAT_ABGR8888, true, 0, 8, 16},  {SDL_PIXELFORMAT_BGR888, true, 0, 8, 16},
      {SDL_PIXELFORMAT_RGBA8888, true, 24, 16, 8}, {SDL_PIXELFORMAT_RGB565, false, 0, 0, 0},
      {SDL_PIXELFORMAT_RGB24, false, 0, 0, 0},     {SDL_PIXELFORMAT_ARGB2101010, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SDL_PixelFormat* f = SDL_AllocFormat(c.format);
    ASSERT_NE(f, nullptr);
    PixelFormat out{};
    EXPECT_EQ(PixelFormatOf(*f, out), c.direct) << SDL_GetPixelFormatName(c.format);
    if (c.direct) {
      EXPECT_EQ(out.redShift, c.red) << SDL_GetPixelFormatName(c.format);
      EXPECT_EQ(out.greenShift, c.green);
      EXPECT_EQ(out.blueShift, c.blue);
      // Full red is red in the format's own terms, and the bits that are no colour are set.
      const uint32_t red = PackPixel(out, 255, 0, 0);
      uint8_t r, g, b;
      SDL_GetRGB(red, f, &r, &g, &b);
      EXPECT_EQ(r, 255);
      EXPECT_EQ(g | b, 0);
      // Full red in ARGB8888 is 0xFFFF0000, and adding the three colour masks fills the rest.
      // RGB888 has no alpha mask, yet its top byte must be set too.
      EXPECT_EQ(red | f->Rmask | f->Gmask | f->Bmask, 0xFFFFFFFFu);
    }
    SDL_FreeFormat(f);
  }
}

}  // namespace
}  // namespace platform::sdl
