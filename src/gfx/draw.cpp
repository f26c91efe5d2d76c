#include "gfx/draw.h"

#include <cstring>
#include <string>
#include <utility>

#include "host/host.h"

namespace gfx {

namespace {

constexpr int32_t kMaxX = kScreenWidth - 1;
constexpr int32_t kMaxY = kScreenHeight - 1;

bool FitsInt16(int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

// DrawSpan's run, with the page's bytes already found.
void Span(uint8_t* pixels, int32_t xa, int32_t xb, int32_t y, uint8_t colour) {
  if (y < 0 || y > kMaxY) return;
  if (xa > xb) std::swap(xa, xb);
  if (xb < 0 || xa > kMaxX) return;
  if (xa < 0) xa = 0;
  if (xb > kMaxX) xb = kMaxX;
  std::memset(pixels + y * kScreenWidth + xa, colour, static_cast<size_t>(xb - xa + 1));
}

// Circles and discs: the radius is raised to 1; 64*r and every centre +/- radius
// must fit the signed 16-bit sums the DOS code worked in, or the program stops
// with the overflow error it gave. Checked before anything is drawn.
int32_t CheckedRadius(int16_t cx, int16_t cy, int16_t r, const char* who) {
  const int32_t radius = r < 1 ? 1 : r;
  if (radius > 511 || !FitsInt16(cx - radius) || !FitsInt16(cx + radius) || !FitsInt16(cy - radius) ||
      !FitsInt16(cy + radius)) {
    host::RuntimeError(215, std::string("arithmetic overflow in ") + who);
  }
  return radius;
}

}  // namespace

// PutPixel and GetPixel are inline in draw.h.

// Bresenham with the error test e >= 0, the start error truncated toward zero
// and the minor axis stepping before the next plot. The pixels therefore depend
// on the direction of the line, and walls depend on that: keep it so.
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, PageHandle page) {
  const int32_t dx = int32_t{x2} - x1;
  const int32_t dy = int32_t{y2} - y1;
  if (dx < -32767 || dx > 32767 || dy < -32767 || dy > 32767) {
    host::RuntimeError(215, "arithmetic overflow in DrawLine");
  }
  uint8_t* pixels = PageMemory(page);
  if (pixels == nullptr) return;

  const int32_t sx = (dx > 0) - (dx < 0);
  const int32_t sy = (dy > 0) - (dy < 0);
  const int32_t ax = dx < 0 ? -dx : dx;
  const int32_t ay = dy < 0 ? -dy : dy;
  int32_t x = x1, y = y1;

  // Clipped per pixel: the stepping goes on through points off the screen.
  auto plot = [&] {
    if (x >= 0 && x <= kMaxX && y >= 0 && y <= kMaxY) pixels[y * kScreenWidth + x] = colour;
  };

  if (ax > ay) {
    int32_t e = (ay - ax) / 2;
    while (x != x2) {
      plot();
      if (e >= 0) {
        e -= ax;
        y += sy;
      }
      e += ay;
      x += sx;
    }
  } else {
    int32_t e = (ax - ay) / 2;
    while (y != y2) {
      plot();
      if (e >= 0) {
        e -= ay;
        x += sx;
      }
      e += ax;
      y += sy;
    }
  }
  plot();
}

// Four lines in this order and direction; the corners are drawn twice and need
// not be ordered.
void DrawRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, PageHandle page) {
  DrawLine(x1, y1, x2, y1, colour, page);
  DrawLine(x1, y2, x2, y2, colour, page);
  DrawLine(x1, y1, x1, y2, colour, page);
  DrawLine(x2, y2, x2, y1, colour, page);
}

// One row from xa to xb in either order, cut to the screen.
void DrawSpan(int16_t xa, int16_t xb, int16_t y, uint8_t colour, PageHandle page) {
  if (uint8_t* pixels = PageMemory(page)) Span(pixels, xa, xb, y, colour);
}

// Rows y1..y2 in either order; the x values go to DrawSpan as given.
void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, PageHandle page) {
  uint8_t* pixels = PageMemory(page);
  if (pixels == nullptr) return;
  int32_t top = y1, bottom = y2;
  if (top > bottom) std::swap(top, bottom);
  // Rows off the screen would draw nothing; skip them rather than visit them.
  if (top < 0) top = 0;
  if (bottom > kMaxY) bottom = kMaxY;
  for (int32_t y = top; y <= bottom; ++y) Span(pixels, x1, x2, y, colour);
}

// A circle outline, not clipped (its pixels follow PutPixel's page rule). One
// octant is walked from the top towards 45 degrees in fixed point with 6
// fraction bits, by the integer rotation a += b/r, b -= a/r; the eight-way
// symmetry gives the rest. r < 1 draws as r = 1 (the four neighbours, no centre).
void DrawCircle(int16_t cx, int16_t cy, int16_t r, uint8_t colour, PageHandle page) {
  const int32_t radius = CheckedRadius(cx, cy, r, "DrawCircle");
  // Every sum fits 16 bits once the radius has been checked.
  auto plot = [&](int32_t x, int32_t y) { PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour, page); };

  int32_t a = 0, b = 64 * radius;
  for (;;) {
    // b + 32 never goes negative before the walk stops, for any radius 1..511.
    const int32_t u = (a + 32) >> 6;
    const int32_t v = (b + 32) >> 6;
    plot(cx + u, cy + v);
    plot(cx - u, cy + v);
    plot(cx + u, cy - v);
    plot(cx - u, cy - v);
    plot(cx + v, cy + u);
    plot(cx - v, cy + u);
    plot(cx + v, cy - u);
    plot(cx - v, cy - u);
    a += b / radius;
    b -= a / radius;
    if (v <= u) break;
  }
}

// A filled disc from spans (clipped per span), by the same octant walk as
// DrawCircle. Rows are drawn more than once; with one colour that shows nothing.
void FillDisc(int16_t cx, int16_t cy, int16_t r, uint8_t colour, PageHandle page) {
  const int32_t radius = CheckedRadius(cx, cy, r, "FillDisc");
  uint8_t* pixels = PageMemory(page);
  if (pixels == nullptr) return;

  int32_t a = 0, b = 64 * radius;
  int32_t u = 0, v = radius;
  for (;;) {
    const int32_t pu = u, pv = v;
    a += b / radius;
    b -= a / radius;
    // The 16-bit sums are read as unsigned, as the DOS code did: in the last
    // pass b may have gone negative, and v then comes out large (it only has to
    // differ from pv, which it does).
    u = static_cast<uint16_t>(a + 32) >> 6;
    v = static_cast<uint16_t>(b + 32) >> 6;
    Span(pixels, cx - pv, cx + pv, cy + pu, colour);
    Span(pixels, cx - pv, cx + pv, cy - pu, colour);
    if (pv != v) {
      Span(pixels, cx - pu, cx + pu, cy + pv, colour);
      Span(pixels, cx - pu, cx + pu, cy - pv, colour);
    }
    if (pv <= pu) break;
  }
}

}  // namespace gfx
