#include "platform/picture/frame.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/picture/overlay.h"
#include "platform/picture/textrender.h"

namespace platform {
using namespace ::host;
namespace {

// The few loops that touch every pixel are also built for AVX2, chosen at
// run time where the CPU has it: twice the width of the baseline's SSE2.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__)
#define WIDE_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define WIDE_LOOP
#endif

int RoundDiv(int64_t a, int64_t b) { return static_cast<int>((a + b / 2) / b); }

// `n` pixels through the palette.
WIDE_LOOP void LookUp(const uint8_t* in, size_t n, const uint32_t* palette, uint32_t* out) {
  for (size_t x = 0; x < n; ++x) out[x] = palette[in[x]];
}

// Row `a` blended with row `b`, byte by byte: (a * (256 - weight) + b * weight) / 256.
// The same sum for every byte, in 16 bits, which the compiler does sixteen bytes at a time.
WIDE_LOOP void BlendRow(const uint32_t* a, const uint32_t* b, size_t pixels, unsigned weight, uint32_t* out) {
  const uint8_t* pa = reinterpret_cast<const uint8_t*>(a);
  const uint8_t* pb = reinterpret_cast<const uint8_t*>(b);
  uint8_t* po = reinterpret_cast<uint8_t*>(out);
  const uint16_t wa = static_cast<uint16_t>(256 - weight), wb = static_cast<uint16_t>(weight);
  for (size_t i = 0; i < pixels * 4; ++i)
    po[i] = static_cast<uint8_t>(static_cast<uint16_t>(pa[i] * wa + pb[i] * wb) >> 8);
}

}  // namespace

void ExpandPalette(const uint8_t dac[256][3], const PixelFormat& format, uint32_t out[256]) {
  for (int i = 0; i < 256; ++i) out[i] = PackPixel(format, Dac6To8(dac[i][0]), Dac6To8(dac[i][1]), Dac6To8(dac[i][2]));
}

PictureLayout LayOutPicture(int outputWidth, int outputHeight, int sourceWidth, int sourceHeight, Aspect aspect,
                            bool integerScale) {
  const int outW = std::max(outputWidth, 1), outH = std::max(outputHeight, 1);
  // The picture's shape, num:den.
  const int64_t num = aspect == Aspect::FourThree ? 4 : sourceWidth;
  const int64_t den = aspect == Aspect::FourThree ? 3 : sourceHeight;
  int w, h;
  if (integerScale && aspect == Aspect::Square) {
    const int k = std::max(1, std::min(outW / sourceWidth, outH / sourceHeight));
    w = sourceWidth * k;
    h = sourceHeight * k;
  } else if (integerScale) {
    // Every row the same whole number of output rows; the width follows the shape.
    int k = std::max(1, outH / sourceHeight);
    while (k > 1 && RoundDiv(int64_t{sourceHeight} * k * num, den) > outW) --k;
    h = sourceHeight * k;
    w = RoundDiv(int64_t{h} * num, den);
  } else if (int64_t{outW} * den <= int64_t{outH} * num) {
    w = outW;
    h = RoundDiv(int64_t{outW} * den, num);
  } else {
    h = outH;
    w = RoundDiv(int64_t{outH} * num, den);
  }
  PictureLayout layout;
  layout.picture = Rect{(outW - w) / 2, (outH - h) / 2, w, h};
  layout.prescaleX = std::max(1, w / sourceWidth);
  layout.prescaleY = std::max(1, h / sourceHeight);
  return layout;
}

PictureLayout FitPicture(int outputWidth, int outputHeight, int sourceWidth, int sourceHeight,
                         const LayoutOptions& options) {
  const PictureLayout layout =
      LayOutPicture(outputWidth, outputHeight, sourceWidth, sourceHeight, options.aspect, options.integerScale);
  const Rect& p = layout.picture;
  if (p.x >= 0 && p.y >= 0 && p.x + p.w <= outputWidth && p.y + p.h <= outputHeight) return layout;
  return LayOutPicture(outputWidth, outputHeight, sourceWidth, sourceHeight, options.aspect, false);
}

void RowTable::Build(int sourceHeight, int outputHeight) {
  rows.clear();
  if (sourceHeight <= 0 || outputHeight <= 0) return;
  // Each source row first becomes `k` rows (the largest whole factor that
  // fits); that tall picture is then sampled at the centre of each output row,
  // blending two rows only where the sample falls between different source
  // rows. The sample positions step in 16.16 fixed point and the blend weights
  // have 7 bits, as a bilinear texture scale does it in SDL's software
  // renderer: the texture path there (the tall picture scaled by the renderer)
  // and this table give the same pixels.
  const int64_t k = std::max(1, outputHeight / sourceHeight), tall = sourceHeight * k;
  const int64_t step = (tall << 16) / outputHeight;
  const int64_t start = ((step * 0x8000 + 0x8000) >> 16) - 0x8000;  // half a step, less half a row
  rows.reserve(static_cast<size_t>(outputHeight));
  for (int64_t y = 0; y < outputHeight; ++y) {
    const int64_t at = start + y * step;
    int64_t i = 0, fraction = 0;  // above the first row's centre: the first row
    if (at >= 0) {
      i = at >> 16;
      fraction = (at >> 9) & 127;
      if (i > tall - 2) i = tall - 1, fraction = 0;  // below the last row's centre: the last row
    }
    const int64_t a = i / k, b = (i + 1) / k;
    const int64_t weight = a == b ? 0 : fraction * 2;
    rows.push_back(Row{static_cast<uint16_t>(a), static_cast<uint16_t>(weight)});
  }
}

bool RowTable::OutputSpan(int from, int to, int& first, int& last) const {
  first = -1;
  for (size_t y = 0; y < rows.size(); ++y) {
    const int lo = rows[y].source, hi = rows[y].source + (rows[y].weight ? 1 : 0);
    if (hi < from) continue;
    if (lo > to) break;
    if (first < 0) first = static_cast<int>(y);
    last = static_cast<int>(y);
  }
  return first >= 0;
}

std::vector<uint16_t> ColumnTable(int sourceWidth, int outputWidth) {
  std::vector<uint16_t> columns(static_cast<size_t>(std::max(outputWidth, 0)));
  if (sourceWidth <= 0 || outputWidth <= 0) return columns;
  // The centre of each output column, stepped in 16.16 fixed point as a
  // nearest-neighbour texture scale steps it (see RowTable::Build).
  const uint64_t step = (uint64_t{static_cast<uint32_t>(sourceWidth)} << 16) / static_cast<uint32_t>(outputWidth);
  uint64_t at = step / 2;
  for (int x = 0; x < outputWidth; ++x, at += step)
    columns[static_cast<size_t>(x)] = static_cast<uint16_t>(std::min<uint64_t>(at >> 16, sourceWidth - 1));
  return columns;
}

// ---- The changed rectangles ----

namespace {

// Changed rows this many rows apart, or spans this many columns apart, still
// go into one rectangle.
constexpr int kNearRows = 2, kNearColumns = 8;
// Pixels that did not change are drawn and handed on along with those that
// did while a rectangle holds no more of them than of changed ones, plus this
// many: about what one more rectangle costs the display.
constexpr int64_t kSlack = 256;

int64_t Area(const Rect& r) { return int64_t{r.w} * r.h; }

Rect Union(const Rect& a, const Rect& b) {
  const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return Rect{x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

// A rectangle and how many of its pixels changed (at least; spans hold some
// unchanged ones too).
struct Piece {
  Rect rect;
  int64_t changed;
};

// What taking two pieces together draws for nothing.
int64_t Waste(const Piece& a, const Piece& b) { return Area(Union(a.rect, b.rect)) - a.changed - b.changed; }
bool WorthJoining(const Piece& a, const Piece& b) { return Waste(a, b) <= a.changed + b.changed + kSlack; }

}  // namespace

std::vector<Rect> CoalesceSpans(const std::vector<Span>& spans) {
  std::vector<Piece> pieces;
  Rect all{};  // everything, for a picture changed all over
  bool scattered = false;
  for (int y = 0; y < static_cast<int>(spans.size()); ++y) {
    const Span s = spans[static_cast<size_t>(y)];
    if (s.first > s.last) continue;
    const Piece row{Rect{s.first, y, s.last - s.first + 1, 1}, s.last - s.first + 1};
    all = all.w ? Union(all, row.rect) : row.rect;
    if (scattered) continue;
    // Into every rectangle the span nearly meets where that is worth it (a
    // diagonal line becomes a few rectangles along it, not one around it),
    // and those then go together.
    size_t into = pieces.size();
    for (size_t i = 0; i < pieces.size(); ++i) {
      const Rect& r = pieces[i].rect;
      if (y - (r.y + r.h) > kNearRows || row.rect.x - (r.x + r.w) > kNearColumns ||
          r.x - (row.rect.x + row.rect.w) > kNearColumns)
        continue;
      const Piece& to = into == pieces.size() ? row : pieces[into];
      if (!WorthJoining(pieces[i], to)) continue;
      if (into == pieces.size()) {
        pieces[i] = Piece{Union(r, row.rect), pieces[i].changed + row.changed};
        into = i;
      } else {
        pieces[into] = Piece{Union(pieces[into].rect, r), pieces[into].changed + pieces[i].changed};
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i--));
      }
    }
    if (into == pieces.size()) pieces.push_back(row);
    scattered = pieces.size() > 4 * kMaxDirtyRects;
  }
  if (scattered) return {all};
  // The pair that wastes the least goes together, while that is worth it or
  // while there are too many.
  while (pieces.size() > 1) {
    size_t a = 0, b = 1;
    for (size_t i = 0; i < pieces.size(); ++i)
      for (size_t j = i + 1; j < pieces.size(); ++j)
        if (Waste(pieces[i], pieces[j]) < Waste(pieces[a], pieces[b])) a = i, b = j;
    if (!WorthJoining(pieces[a], pieces[b]) && pieces.size() <= static_cast<size_t>(kMaxDirtyRects)) break;
    pieces[a] = Piece{Union(pieces[a].rect, pieces[b].rect), pieces[a].changed + pieces[b].changed};
    pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(b));
  }
  std::vector<Rect> rects;
  rects.reserve(pieces.size());
  for (const Piece& p : pieces) rects.push_back(p.rect);
  std::sort(rects.begin(), rects.end(),
            [](const Rect& l, const Rect& r) { return l.y != r.y ? l.y < r.y : l.x < r.x; });
  return rects;
}

// ---- SourcePicture ----

void SourcePicture::Resize(int width, int height) {
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * height, format_.opaque);
  spans_.assign(static_cast<size_t>(height), Span{});
}

std::vector<Rect> SourcePicture::DirtyRects() const {
  if (allDirty_) return {Rect{0, 0, width_, height_}};
  return CoalesceSpans(spans_);
}

bool NarrowText(int outputWidth, int outputHeight, const LayoutOptions& options) {
  return FitPicture(outputWidth, outputHeight, kTextPixelWidth, kTextPixelHeight, options).picture.w < kTextPixelWidth;
}

bool SourcePicture::Capture(const Machine& m, bool cursorOn, bool narrowText, const PageChanges* known) {
  const bool narrow = m.mode == 3 && narrowText;
  const bool fresh = !taken_ || m.mode != mode_ || narrow != narrow_;
  if (fresh) {
    taken_ = true;
    mode_ = m.mode;
    narrow_ = narrow;
    if (m.mode == 3)
      Resize(kTextColumns * (narrow ? 8 : kCellWidth), kTextPixelHeight);
    else
      Resize(320, 200);
  }
  allDirty_ = fresh;
  bool changed = m.mode == 3 ? CaptureText(m, cursorOn) : CaptureGraphics(m, known);
  marked_ = known != nullptr;
  if (known) mark_ = known->Newest();
  return changed || fresh;
}

bool SourcePicture::CaptureGraphics(const Machine& m, const PageChanges* known) {
  const bool dacChanged = allDirty_ || std::memcmp(dac_, m.dac, sizeof dac_) != 0;
  if (dacChanged) {
    std::memcpy(dac_, m.dac, sizeof dac_);
    ExpandPalette(dac_, format_, palette_);
    allDirty_ = true;
  }
  screen_.resize(kScreenBytes);
  // The rows that changed since the last take, when that is known already;
  // else each row is compared.
  const bool told = !allDirty_ && known && marked_ && known->ChangedSince(mark_, known_);
  bool any = false;
  for (int y = 0; y < 200; ++y) {
    const uint8_t* now = m.display + y * 320;
    uint8_t* was = screen_.data() + y * 320;
    Span& span = spans_[static_cast<size_t>(y)];
    span = Span{};
    int first = 0, last = 319;
    if (told) {
      const Span k = known_[static_cast<size_t>(y)];
      if (k.first > k.last) continue;
      first = k.first, last = k.last;
    } else if (!allDirty_) {
      if (std::memcmp(was, now, 320) == 0) continue;
      while (was[first] == now[first]) ++first;
      while (was[last] == now[last]) --last;
    }
    span = Span{static_cast<int16_t>(first), static_cast<int16_t>(last)};
    any = true;
    const size_t n = static_cast<size_t>(last - first + 1);
    std::memcpy(was + first, now + first, n);
    LookUp(now + first, n, palette_, pixels_.data() + static_cast<size_t>(y) * 320 + first);
  }
  return any;
}

bool SourcePicture::CaptureText(const Machine& m, bool cursorOn) {
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i)
    colours[i] = PackPixel(format_, kTextPalette[i][0], kTextPalette[i][1], kTextPalette[i][2]);
  const bool shown = cursorOn && m.cursorVisible;
  const bool cursorMoved = shown != cursorShown_ || m.cursorRow != cursorRow_ || m.cursorColumn != cursorColumn_;
  std::fill(spans_.begin(), spans_.end(), Span{});
  const int cellWidth = narrow_ ? 8 : kCellWidth;
  bool any = false;
  for (int row = 0; row < kTextRows; ++row) {
    int firstCell = kTextColumns, lastCell = -1;
    for (int col = 0; col < kTextColumns; ++col) {
      const TextCell& now = m.text[row][col];
      TextCell& was = text_[row][col];
      const bool cursorCell =
          cursorMoved && ((row == cursorRow_ && col == cursorColumn_) || (row == m.cursorRow && col == m.cursorColumn));
      if (!allDirty_ && !cursorCell && now.character == was.character && now.attribute == was.attribute) continue;
      was = now;
      firstCell = std::min(firstCell, col), lastCell = col;
      RenderTextCell(m, row, col, cursorOn, colours,
                     pixels_.data() + static_cast<size_t>(row) * kCellHeight * width_ + col * cellWidth, width_,
                     cellWidth);
    }
    if (lastCell >= 0) {
      any = true;
      std::fill_n(
          spans_.begin() + row * kCellHeight, kCellHeight,
          Span{static_cast<int16_t>(firstCell * cellWidth), static_cast<int16_t>((lastCell + 1) * cellWidth - 1)});
    }
  }
  cursorShown_ = shown;
  cursorRow_ = m.cursorRow;
  cursorColumn_ = m.cursorColumn;
  return any;
}

// ---- FrameRenderer ----

namespace {

// Each of `n` pixels `F` times over. From three up, four pixels at a time are
// built in a block and stored whole, which the compiler turns into wide
// stores; doubling widens best from the plain loop.
template <int F>
WIDE_LOOP void Repeat(const uint32_t* in, size_t n, uint32_t* out) {
  size_t x = 0;
  for (; F > 2 && x + 4 <= n; x += 4, out += 4 * F) {
    uint32_t block[4 * F];
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < F; ++i) block[j * F + i] = in[x + j];
    std::memcpy(out, block, sizeof block);
  }
  for (; x < n; ++x, out += F)
    for (int i = 0; i < F; ++i) out[i] = in[x];
}

void FillRows(uint32_t* pixels, int pitch, int x, int y, int w, int h, uint32_t value) {
  if (w <= 0) return;
  for (int row = y; row < y + h; ++row) std::fill_n(pixels + static_cast<size_t>(row) * pitch + x, w, value);
}

}  // namespace

void FrameRenderer::ExpandColumns(const uint32_t* in, uint32_t* out, int left, int right) const {
  const int k = factor_;
  if (k > 0 && left % k == 0 && (right + 1) % k == 0) {
    const size_t n = static_cast<size_t>((right + 1 - left) / k);
    in += left / k, out += left;
    switch (k) {
      case 1: std::memcpy(out, in, n * 4); return;
      case 2: Repeat<2>(in, n, out); return;
      case 3: Repeat<3>(in, n, out); return;
      case 4: Repeat<4>(in, n, out); return;
      case 5: Repeat<5>(in, n, out); return;
      case 6: Repeat<6>(in, n, out); return;
      default: break;
    }
    in -= left / k, out -= left;
  }
  for (int x = left; x <= right; ++x) out[x] = in[columns_[static_cast<size_t>(x)]];
}

void FrameRenderer::Draw(uint32_t* pixels, int pitch, int first, int last, int left, int right) {
  const Rect& p = layout_.picture;
  const int from = columns_[static_cast<size_t>(left)], to = columns_[static_cast<size_t>(right)];  // source columns
  const size_t width = static_cast<size_t>(right - left + 1);
  for (int y = first; y <= last; ++y) {
    uint32_t* out = pixels + static_cast<size_t>(p.y + y) * pitch + p.x;
    const RowTable::Row row = rows_.rows[static_cast<size_t>(y)];
    if (y > first && row.weight == 0 && rows_.rows[static_cast<size_t>(y - 1)].weight == 0 &&
        rows_.rows[static_cast<size_t>(y - 1)].source == row.source) {
      std::memcpy(out + left, out - pitch + left, width * 4);  // the same source row again
      continue;
    }
    const uint32_t* in = source_.Row(row.source);
    if (row.weight != 0) {
      // Blended at the source's width, then widened: the columns pick pixels, so the order does not matter.
      const uint32_t* next = source_.Row(std::min<int>(row.source + 1, source_.Height() - 1));
      blended_.resize(static_cast<size_t>(source_.Width()));
      BlendRow(in + from, next + from, static_cast<size_t>(to - from + 1), row.weight, blended_.data() + from);
      in = blended_.data();
    }
    ExpandColumns(in, out, left, right);
  }
}

void FrameRenderer::Render(const Machine& m, bool cursorOn, bool paused, uint32_t* pixels, int pitch, int width,
                           int height, const LayoutOptions& options, std::string_view overlay, const PageChanges* known,
                           const MenuPicture* menu, std::vector<Rect>& rects) {
  rects.clear();
  if (!pixels || width <= 0 || height <= 0) return;
  const bool changed = source_.Capture(m, cursorOn, NarrowText(width, height, options), known);
  if (width != width_ || height != height_ || !(options == options_) || source_.Width() != sourceWidth_ ||
      source_.Height() != sourceHeight_) {
    width_ = width, height_ = height, options_ = options;
    sourceWidth_ = source_.Width(), sourceHeight_ = source_.Height();
    layout_ = FitPicture(width, height, sourceWidth_, sourceHeight_, options);
    rows_.Build(sourceHeight_, layout_.picture.h);
    columns_ = ColumnTable(sourceWidth_, layout_.picture.w);
    factor_ = layout_.picture.w % sourceWidth_ == 0 ? layout_.picture.w / sourceWidth_ : 0;
    full_ = true;
  }
  // The pause sign covers the whole picture: any change under it draws it all.
  if (paused != paused_ || (paused && changed)) full_ = true;
  paused_ = paused;
  // A notice that comes, goes or changes: everything again, so that no trace is left.
  if (overlay != overlay_) {
    full_ = true;
    overlay_ = std::string(overlay);
  }
  // The menu covers the picture as the sign does; a move of its cursor draws it all again.
  const bool menuShown = menu && !menu->rows.empty();
  if (menuShown != !menu_.rows.empty() || (menuShown && (changed || !(*menu == menu_)))) {
    full_ = true;
    menu_ = menuShown ? *menu : MenuPicture{};
  }
  const Rect& p = layout_.picture;
  const std::string_view cornerWanted = menuShown || paused ? std::string_view{} : std::string_view{corner_};
  auto drawOverlay = [&] {
    const OverlayBand band =
        DrawOverlayLine(pixels + static_cast<size_t>(p.y) * pitch + p.x, p.w, p.h, pitch, format_.opaque, overlay);
    return Rect{p.x, p.y + band.y, p.w, band.h};
  };
  if (full_) {
    full_ = false;
    // Black bars around the picture; the picture itself is drawn over once.
    FillRows(pixels, pitch, 0, 0, width, p.y, format_.opaque);
    FillRows(pixels, pitch, 0, p.y + p.h, width, height - p.y - p.h, format_.opaque);
    FillRows(pixels, pitch, 0, p.y, p.x, p.h, format_.opaque);
    FillRows(pixels, pitch, p.x + p.w, p.y, width - p.x - p.w, p.h, format_.opaque);
    Draw(pixels, pitch, 0, p.h - 1, 0, p.w - 1);
    if (menuShown) {
      const uint8_t shifts[3] = {format_.redShift, format_.greenShift, format_.blueShift};
      DrawMenuPanel(pixels + static_cast<size_t>(p.y) * pitch + p.x, p.w, p.h, pitch, format_.opaque, *menu, shifts);
    } else if (paused) {
      DrawPauseSign(pixels + static_cast<size_t>(p.y) * pitch + p.x, p.w, p.h, pitch, format_.opaque);
    }
    if (!overlay.empty()) drawOverlay();
    cornerShown_.clear();
    cornerBox_ = {};
    UpdateCorner(pixels, pitch, cornerWanted, rects);
    rects.clear();
    rects.push_back(Rect{0, 0, width, height});
    return;
  }
  if (!changed) {
    UpdateCorner(pixels, pitch, cornerWanted, rects);
    return;
  }
  // Each changed rectangle of the source as the output pixels that show any of it.
  for (const Rect& s : source_.DirtyRects()) {
    int first = 0, last = 0;
    if (!rows_.OutputSpan(s.y, s.y + s.h - 1, first, last)) continue;
    const auto left = std::lower_bound(columns_.begin(), columns_.end(), s.x);
    const auto end = std::upper_bound(left, columns_.end(), s.x + s.w - 1);
    if (left == end) continue;  // columns the output leaves out
    const int l = static_cast<int>(left - columns_.begin()), r = static_cast<int>(end - columns_.begin()) - 1;
    Draw(pixels, pitch, first, last, l, r);
    rects.push_back(Rect{p.x + l, p.y + first, r - l + 1, last - first + 1});
  }
  // What was drawn may have gone over the notice's band: the band again.
  if (!overlay.empty() && !rects.empty()) {
    const int band = OverlayBandOf(p.w, p.h, overlay).h;
    Draw(pixels, pitch, p.h - band, p.h - 1, 0, p.w - 1);
    rects.push_back(drawOverlay());
  }
  UpdateCorner(pixels, pitch, cornerWanted, rects);
}

void FrameRenderer::UpdateCorner(uint32_t* pixels, int pitch, std::string_view want, std::vector<Rect>& rects) {
  const Rect& p = layout_.picture;
  auto meets = [](const Rect& a, const Rect& b) {
    return a.w > 0 && b.w > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  // The picture drawn over the box since: the box again on top of it.
  bool under = false;
  for (const Rect& r : rects) under = under || meets(r, cornerBox_);
  if (want == cornerShown_ && !under) return;
  const CornerBox b = CornerBoxOf(p.w, p.h, want);
  const Rect box{p.x + b.x, p.y + b.y, b.w, b.h};
  // The picture back where the old box was and the new one goes, then the box.
  Rect area = box;
  if (cornerBox_.w > 0) {
    if (area.w <= 0) area = cornerBox_;
    const int x0 = std::min(area.x, cornerBox_.x), y0 = std::min(area.y, cornerBox_.y);
    const int x1 = std::max(area.x + area.w, cornerBox_.x + cornerBox_.w);
    const int y1 = std::max(area.y + area.h, cornerBox_.y + cornerBox_.h);
    area = {x0, y0, x1 - x0, y1 - y0};
  }
  if (area.w > 0 && area.h > 0) {
    Draw(pixels, pitch, area.y - p.y, area.y - p.y + area.h - 1, area.x - p.x, area.x - p.x + area.w - 1);
    // A notice tall enough to reach the corner is drawn over it again.
    if (!overlay_.empty()) {
      const OverlayBand band = OverlayBandOf(p.w, p.h, overlay_);
      if (meets(area, Rect{p.x, p.y + band.y, p.w, band.h})) {
        Draw(pixels, pitch, band.y, band.y + band.h - 1, 0, p.w - 1);
        DrawOverlayLine(pixels + static_cast<size_t>(p.y) * pitch + p.x, p.w, p.h, pitch, format_.opaque, overlay_);
        rects.push_back(Rect{p.x, p.y + band.y, p.w, band.h});
      }
    }
    rects.push_back(area);
  }
  if (box.w > 0) DrawCornerText(pixels + static_cast<size_t>(p.y) * pitch + p.x, p.w, p.h, pitch, format_.opaque, want);
  cornerShown_ = std::string(want);
  cornerBox_ = box;
}

}  // namespace platform
