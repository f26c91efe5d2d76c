// frame.h — the machine's picture for a live backend: the DAC in the output's
// own pixel format, the picture's place in the output, what changed since the
// last look, and the sharp 4:3 scale, row by changed row.
//
// Usage: a backend that draws with the CPU keeps one FrameRenderer for its
// output (a window surface, a canvas's pixels):
//
//   platform::FrameRenderer frame(platform::kArgb8888);
//   std::vector<platform::Rect> changed =
//       frame.Render(GetMachine(), cursorOn, paused, pixels, pitch, width, height, layoutOptions);
//   // hand only `changed` to the display; nothing changed: nothing to do
//
// Render redraws every pixel of the output the first time, after Invalidate(),
// when the output's size or the layout options change, when the mode, the DAC
// or the pause changes; otherwise only the output pixels of the source pixels
// that differ from the last Render, as a handful of rectangles (each changed
// row's span of columns, nearby spans taken together). A fade (DAC changes)
// redraws everything; a menu that waits redraws nothing; a moving worm, a few
// small rectangles.
//
// The look: each source row covers the same whole number of output rows where
// the height allows it, and the rows left over are shared out by blending only
// the neighbouring rows at a boundary (crisp pixels, no blur inside a row);
// columns are whole-number replication (nearest source column when the width
// is not a multiple). The text screen shown narrower than its 720 columns is
// drawn with 8-dot cells (NarrowText). The tables step as a renderer's texture
// scale does (16.16 fixed point, 7-bit blends), so that the GPU scaling a
// texture in two steps, whole factors by nearest and the rest of the height
// linearly, shows the same picture; the same tables (RowTable, ColumnTable)
// serve a backend that scales in its own way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/machine.h"
#include "platform/picture/overlay.h"

namespace platform {
using namespace ::host;

// A 6-bit DAC component as 8 bits: the top bits repeated into the low ones.
constexpr uint8_t Dac6To8(uint8_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

// Where the 8-bit channels of a 32-bit pixel sit, and the bits that make it opaque.
struct PixelFormat {
  uint8_t redShift, greenShift, blueShift;
  uint32_t opaque;
};
inline constexpr PixelFormat kArgb8888{16, 8, 0, 0xFF000000u};  // 0xAARRGGBB
inline constexpr PixelFormat kAbgr8888{0, 8, 16, 0xFF000000u};  // bytes R, G, B, A in memory (a canvas)

constexpr uint32_t PackPixel(const PixelFormat& f, uint8_t r, uint8_t g, uint8_t b) {
  return f.opaque | uint32_t{r} << f.redShift | uint32_t{g} << f.greenShift | uint32_t{b} << f.blueShift;
}
// The DAC as 256 pixels of the format.
void ExpandPalette(const uint8_t dac[256][3], const PixelFormat& format, uint32_t out[256]);

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

enum class Aspect {
  FourThree,  // the picture fills a 4:3 rectangle, as on a CRT
  Square,     // square pixels
};

struct LayoutOptions {
  Aspect aspect = Aspect::FourThree;
  bool integerScale = false;
  bool operator==(const LayoutOptions&) const = default;
};

struct PictureLayout {
  Rect picture;              // where the picture goes in the output, centred
  int prescaleX, prescaleY;  // the whole factors of each source pixel
};
PictureLayout LayOutPicture(int outputWidth, int outputHeight, int sourceWidth, int sourceHeight, Aspect aspect,
                            bool integerScale);
// The layout a presenter draws: LayOutPicture's, or, when whole factors would
// not fit the output (a window smaller than the screen), the plain fit.
PictureLayout FitPicture(int outputWidth, int outputHeight, int sourceWidth, int sourceHeight,
                         const LayoutOptions& options);

// The vertical scale: for every output row, the source row it shows and how
// much (0..256) of the next source row is blended in.
struct RowTable {
  struct Row {
    uint16_t source;
    uint16_t weight;  // of source + 1; 0 for a crisp row
  };
  std::vector<Row> rows;
  void Build(int sourceHeight, int outputHeight);
  // The output rows [first, last] that show anything of source rows [from, to]; false if none.
  bool OutputSpan(int from, int to, int& first, int& last) const;
};
// The horizontal scale: the source column of every output column.
std::vector<uint16_t> ColumnTable(int sourceWidth, int outputWidth);

// Whether the text screen is shown with 8-dot cells (640 x 400) in this output:
// when its 720 columns would be shown in fewer, where picking the nearest
// column would take one column out of the middle of every glyph.
bool NarrowText(int outputWidth, int outputHeight, const LayoutOptions& options);

// The changed pixels of a picture as a few rectangles: `spans` holds, for
// each row, the first and last changed column (first > last: none). Rows whose
// spans meet or nearly meet go into one rectangle, and rectangles go together
// while that adds little area, so that there are at most kMaxDirtyRects. Every
// changed pixel is in a rectangle; rectangles may overlap.
inline constexpr int kMaxDirtyRects = 8;
struct Span {
  int16_t first = 1, last = 0;
};
std::vector<Rect> CoalesceSpans(const std::vector<Span>& spans);

// A picture of the page as some earlier pass over it found it: its place
// among the pictures that pass kept (`tick`: the rewind ring's count of its
// frames), in one stretch of them (see rewind.h).
struct PageMark {
  uint64_t stretch = 0, tick = 0;
  bool operator==(const PageMark&) const = default;
};
// Where what changed on the page is known already, found by a pass that runs
// every refresh anyway (the rewind ring's): a capture of the newest picture
// then reads the changed rows from it instead of comparing the page again.
class PageChanges {
 public:
  virtual ~PageChanges() = default;
  // The newest picture's mark: the machine's page as it is now.
  virtual PageMark Newest() const = 0;
  // The rows of the 320 x 200 page that changed from the picture of `since`
  // to the newest, as the first and last changed byte of each row (`rows`
  // gets 200; a row that changed and changed back may be among them). False
  // when that is not known (the picture is gone): nothing is said then.
  virtual bool ChangedSince(const PageMark& since, std::vector<Span>& rows) const = 0;
};

// The machine's picture at its own size (320 x 200, or the 720 x 400 text
// screen; 640 x 400 with `narrowText`) as pixels of the output's format, kept
// up to date span by span.
class SourcePicture {
 public:
  explicit SourcePicture(const PixelFormat& format) : format_(format) {}
  // Takes the machine's picture. True when anything differs from the last take;
  // DirtyRects() then tells where. `known`: what changed on the page, when
  // `machine` is its newest picture.
  bool Capture(const Machine& machine, bool cursorOn, bool narrowText = false, const PageChanges* known = nullptr);
  int Width() const { return width_; }
  int Height() const { return height_; }
  const uint32_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
  bool AllDirty() const { return allDirty_; }
  // What the last Capture changed, in the picture's pixels: the whole picture
  // when AllDirty(), else a few rectangles (CoalesceSpans); empty when nothing.
  std::vector<Rect> DirtyRects() const;
  void Forget() { taken_ = false; }  // the next Capture takes everything

 private:
  void Resize(int width, int height);
  bool CaptureGraphics(const Machine& m, const PageChanges* known);
  bool CaptureText(const Machine& m, bool cursorOn);

  PixelFormat format_;
  bool taken_ = false;
  uint8_t mode_ = 0;
  bool narrow_ = false;  // text in 8-dot cells
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;
  std::vector<Span> spans_;  // the changed columns of each row
  bool allDirty_ = false;
  // What was taken last, and its mark when that is known.
  std::vector<uint8_t> screen_;
  PageMark mark_;
  bool marked_ = false;
  std::vector<Span> known_;  // the rows changed since, as PageChanges tells
  uint8_t dac_[256][3] = {};
  uint32_t palette_[256] = {};
  TextCell text_[kTextRows][kTextColumns];
  int cursorRow_ = -1, cursorColumn_ = -1;
  bool cursorShown_ = false;
};

class FrameRenderer {
 public:
  explicit FrameRenderer(const PixelFormat& format) : format_(format), source_(format) {}
  // Draws what changed into `pixels` (width x height, rows `pitch` pixels
  // apart) and returns the rectangles it wrote; empty when nothing changed.
  // `overlay`: the frontend's notice line over the bottom of the picture (DrawOverlayLine), "" for none.
  // `known`: as for SourcePicture::Capture. `menu`: the window's menu over the
  // picture instead of the pause sign (DrawMenuPanel), nullptr or no rows for none.
  std::vector<Rect> Render(const Machine& machine, bool cursorOn, bool paused, uint32_t* pixels, int pitch, int width,
                           int height, const LayoutOptions& options, std::string_view overlay = {},
                           const PageChanges* known = nullptr, const MenuPicture* menu = nullptr) {
    std::vector<Rect> rects;
    Render(machine, cursorOn, paused, pixels, pitch, width, height, options, overlay, known, menu, rects);
    return rects;
  }
  // The same, the rectangles into `rects` (emptied first): a presenter that
  // keeps the vector allocates nothing at a refresh.
  void Render(const Machine& machine, bool cursorOn, bool paused, uint32_t* pixels, int pitch, int width, int height,
              const LayoutOptions& options, std::string_view overlay, const PageChanges* known, const MenuPicture* menu,
              std::vector<Rect>& rects);
  void Invalidate() { full_ = true; }  // the output lost its pixels: draw it all again
  // A line in the picture's top right corner from the next Render on (the
  // split timer, DrawCornerText; "" for none). Not drawn under the pause sign
  // or the menu. A change draws only the corner's box again.
  void SetCorner(std::string_view text) { corner_ = text; }
  const PictureLayout& Layout() const { return layout_; }

 private:
  // Output rows [first, last], columns [left, right] of the picture.
  void Draw(uint32_t* pixels, int pitch, int first, int last, int left, int right);
  void ExpandColumns(const uint32_t* in, uint32_t* out, int left, int right) const;
  // The corner's line as `want` says, over the picture as drawn; adds what it drew to `rects`.
  void UpdateCorner(uint32_t* pixels, int pitch, std::string_view want, std::vector<Rect>& rects);

  PixelFormat format_;
  SourcePicture source_;
  bool full_ = true;
  bool paused_ = false;
  std::string overlay_;
  std::string corner_, cornerShown_;  // the corner's line asked for, and as drawn
  Rect cornerBox_;                    // where it was drawn, in the output
  MenuPicture menu_;                  // as drawn; no rows: none
  int width_ = 0, height_ = 0, sourceWidth_ = 0, sourceHeight_ = 0;
  LayoutOptions options_;
  PictureLayout layout_{};
  RowTable rows_;
  std::vector<uint16_t> columns_;
  int factor_ = 0;                 // the columns' whole factor; 0: by the table
  std::vector<uint32_t> blended_;  // a blended source row
};

}  // namespace platform
