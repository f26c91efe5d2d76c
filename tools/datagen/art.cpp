// The drawing kit: palette ramps, dithering, noise, strokes, letters and text.
#include "art.h"

#include <algorithm>
#include <cmath>

#include "host/romfont.h"

namespace datagen {

namespace {

// Each value from 0 to 63 appears once, so the thresholds DitherIndex makes from them are evenly
// spaced. Lookups mask x and y with 7, which repeats the tile every 8 pixels.
constexpr int kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

int Clamp8(int v) { return std::clamp(v, 0, 255); }

// Mixes a lattice point and seed into 32 bits. The arithmetic is unsigned, so overflow wraps.
// Changing any constant changes all noise built on it.
uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  h *= 0x297a2d39u;
  h ^= h >> 15;
  return h;
}

// One octave: bilinear value noise with a smoothstep between lattice points.
int64_t NoiseOctave(int x, int y, int cell, uint32_t seed) {
  // Division and remainder truncate toward zero, so x and y must not be negative here; ValueNoise
  // adds an offset before calling.
  int ix = x / cell, iy = y / cell;
  int64_t fx = static_cast<int64_t>(x % cell) * 65536 / cell;
  int64_t fy = static_cast<int64_t>(y % cell) * 65536 / cell;
  // Computes 3f² - 2f³ in 16-bit fixed point: f = 32768 gives 16384 * 131072 >> 16 = 32768. The
  // slope is zero at both ends, which hides the lattice lines.
  auto smooth = [](int64_t f) { return (f * f >> 16) * (3 * 65536 - 2 * f) >> 16; };
  int64_t sx = smooth(fx), sy = smooth(fy);
  // Neighbouring cells hash the same corner points, so the noise joins without seams.
  int64_t v00 = Hash(ix, iy, seed) & 0xffff, v10 = Hash(ix + 1, iy, seed) & 0xffff;
  int64_t v01 = Hash(ix, iy + 1, seed) & 0xffff, v11 = Hash(ix + 1, iy + 1, seed) & 0xffff;
  int64_t top = v00 + ((v10 - v00) * sx >> 16);
  int64_t bottom = v01 + ((v11 - v01) * sx >> 16);
  return top + ((bottom - top) * sy >> 16);
}

// Pseudo-angle of a direction: 0..4 growing clockwise on screen from +x,
// monotone in the true angle, computed with one division.
double PseudoAngle(double x, double y) {
  // Right gives 0, down 1, left 2 and up 3. The vector (0, 0) would divide zero by zero, so
  // DistanceToStroke tests for it before calling.
  double p = x / (std::fabs(x) + std::fabs(y));
  return y >= 0 ? 1 - p : 3 + p;
}

}  // namespace

// Clamping comes before the mask, so 300 becomes 255 and then 252. The index is not checked and
// must be 0..255.
void SetColour(Picture& pic, int index, Rgb c) {
  pic.palette[index * 3 + 0] = static_cast<uint8_t>(Clamp8(c.r) & ~3);
  pic.palette[index * 3 + 1] = static_cast<uint8_t>(Clamp8(c.g) & ~3);
  pic.palette[index * 3 + 2] = static_cast<uint8_t>(Clamp8(c.b) & ~3);
}

// Integer division truncates, but num == den still gives exactly b. den must not be zero.
Rgb Mix(Rgb a, Rgb b, int num, int den) {
  return {a.r + (b.r - a.r) * num / den, a.g + (b.g - a.g) * num / den, a.b + (b.b - a.b) * num / den};
}

void SetRamp(Picture& pic, int first, int count, Rgb a, Rgb b) {
  // A single entry takes colour a, because count - 1 would be a zero denominator in Mix.
  for (int i = 0; i < count; ++i) SetColour(pic, first + i, count == 1 ? a : Mix(a, b, i, count - 1));
}

void SetRampStops(Picture& pic, int first, int count, const std::vector<Rgb>& stops) {
  // At least two stops are needed, since each entry reads stops[k] and stops[k + 1].
  int spans = static_cast<int>(stops.size()) - 1;
  for (int i = 0; i < count; ++i) {
    int pos = count == 1 ? 0 : i * spans * 64 / (count - 1);  // in 1/64 of a span
    // With 3 stops and 5 entries, entry 1 has pos 32, halfway through the first span. Entry 4 has
    // pos 128, where pos / 64 is 2; the limit holds k at 1, so Mix gets 64/64 and lands on the
    // last stop without reading past it.
    int k = std::min(pos / 64, spans - 1);
    SetColour(pic, first + i, Mix(stops[k], stops[k + 1], pos - k * 64, 64));
  }
}

void Put(Picture& pic, int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  pic.pixels[y * kWidth + x] = static_cast<uint8_t>(colour);
}

// Both corners are included, reversed corners draw nothing, and Put clips whatever falls outside.
void FillRect(Picture& pic, int x1, int y1, int x2, int y2, int colour) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) Put(pic, x, y, colour);
}

int DitherIndex(int x, int y, int level, int first, int count) {
  level = std::clamp(level, 0, 65535);
  // The high bits pick an entry and the low 16 say how far it is toward the next. Level 20000 over
  // 5 entries gives 80000: base 1, frac 14464. Pixel (0, 0) has threshold 512 and moves up to 2;
  // pixel (1, 0) has 33280 and stays at 1.
  int64_t scaled = static_cast<int64_t>(level) * (count - 1);
  int base = static_cast<int>(scaled >> 16);
  int frac = static_cast<int>(scaled & 0xffff);
  int threshold = kBayer8[y & 7][x & 7] * 1024 + 512;
  if (frac > threshold && base < count - 1) ++base;
  return first + base;
}

void DitherPut(Picture& pic, int x, int y, int level, int first, int count) {
  Put(pic, x, y, DitherIndex(x, y, level, first, count));
}

int ToLevel(double s) {
  // Written as a negated test so that NaN also gives 0 instead of reaching the integer cast.
  if (!(s > 0)) return 0;
  if (s >= 1) return 65535;
  return static_cast<int>(s * 65535 + 0.5);
}

// Each call advances the state, so adding or removing one draw shifts every later value from the
// same generator.
uint64_t Random::Next() {
  uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// bound must be positive; zero would divide by zero.
int Random::Below(int bound) { return static_cast<int>(Next() % static_cast<uint64_t>(bound)); }

int ValueNoise(int x, int y, int cell, int octaves, uint32_t seed) {
  int64_t sum = 0, weight = 0, amplitude = 256;
  // Stops early once the cell size halves to zero: cell 8 with 5 octaves uses only 8, 4, 2 and 1.
  // At least one octave must run, or the final division has a zero weight.
  for (int o = 0; o < octaves && cell >= 1; ++o, cell /= 2, amplitude /= 2) {
    // The offset keeps coordinates down to -4096 non-negative for NoiseOctave. Each octave gets
    // its own seed so the layers don't repeat one pattern.
    sum += NoiseOctave(x + 4096, y + 4096, cell, seed + static_cast<uint32_t>(o) * 7919u) * amplitude;
    weight += amplitude;
  }
  // Dividing by the summed amplitudes keeps the result in 0..65535 whatever the number of octaves.
  return static_cast<int>(sum / weight);
}

double SinDeg(double deg) {
  // Reduce to -180..180, then a Taylor series in radians, good to 1e-12.
  while (deg > 180) deg -= 360;
  while (deg < -180) deg += 360;
  double x = deg * 3.14159265358979323846 / 180.0;
  double term = x, sum = x, x2 = x * x;
  for (int n = 1; n <= 12; ++n) {
    // Each term comes from the one before, so no powers or factorials are needed: n = 1 turns x
    // into -x³/6.
    term = -term * x2 / ((2.0 * n) * (2.0 * n + 1));
    sum += term;
  }
  return sum;
}

double CosDeg(double deg) { return SinDeg(deg + 90); }

Stroke Segment(double ax, double ay, double bx, double by) {
  Stroke s;
  s.ax = ax, s.ay = ay, s.bx = bx, s.by = by;
  return s;
}

Stroke Arc(double cx, double cy, double r, int fromDeg, int toDeg) {
  Stroke s;
  s.arc = true;
  s.cx = cx, s.cy = cy, s.r = r;
  // The end points are kept because DistanceToStroke measures to them when a point lies outside
  // the sweep.
  s.ax = cx + r * CosDeg(fromDeg), s.ay = cy + r * SinDeg(fromDeg);
  s.bx = cx + r * CosDeg(toDeg), s.by = cy + r * SinDeg(toDeg);
  // A full turn would start and end at the same pseudo-angle and look empty, so it is stored as
  // the whole range 0..4.
  if (toDeg - fromDeg >= 360) {
    s.from = 0, s.to = 4;
  } else {
    // An arc that crosses the +x direction ends up with from greater than to: 270 to 450 degrees
    // gives about 3 and 1.
    s.from = PseudoAngle(CosDeg(fromDeg), SinDeg(fromDeg));
    s.to = PseudoAngle(CosDeg(toDeg), SinDeg(toDeg));
  }
  return s;
}

double DistanceToStroke(const Stroke& s, double px, double py) {
  if (!s.arc) {
    double dx = s.bx - s.ax, dy = s.by - s.ay;
    double len2 = dx * dx + dy * dy;
    // t is the point's projection along the segment, and clamping it makes the ends round. A
    // zero-length segment is treated as a point.
    double t = len2 > 0 ? ((px - s.ax) * dx + (py - s.ay) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    double ex = px - (s.ax + t * dx), ey = py - (s.ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
  }
  double wx = px - s.cx, wy = py - s.cy;
  double len = std::sqrt(wx * wx + wy * wy);
  bool inside;
  if (s.to - s.from >= 4) {
    inside = true;
  } else if (len == 0) {
    // The centre has no direction. It falls through to the end points, which are both r away, so
    // the answer is still right.
    inside = false;
  } else {
    double a = PseudoAngle(wx, wy);
    // When from > to the arc wraps past 4 to 0, so either condition is enough: with 3 and 1, angle
    // 3.5 is inside and 2 is outside.
    inside = s.from <= s.to ? (a >= s.from && a <= s.to) : (a >= s.from || a <= s.to);
  }
  if (inside) return std::fabs(len - s.r);
  double d1 = std::sqrt((px - s.ax) * (px - s.ax) + (py - s.ay) * (py - s.ay));
  double d2 = std::sqrt((px - s.bx) * (px - s.bx) + (py - s.by) * (py - s.by));
  return std::min(d1, d2);
}

double DistanceToShape(const Shape& shape, double px, double py) {
  // An empty shape, such as a space, returns this large distance.
  double best = 1e9;
  for (const Stroke& s : shape) best = std::min(best, DistanceToStroke(s, px, py));
  return best;
}

Shape Translate(const Shape& shape, double dx, double dy) {
  Shape out = shape;
  for (Stroke& s : out) s.ax += dx, s.ay += dy, s.bx += dx, s.by += dy, s.cx += dx, s.cy += dy;
  return out;
}

Shape Scale(const Shape& shape, double sx, double sy) {
  // Uniform scaling keeps arcs circular; callers pass sx == sy for arcs.
  Shape out = shape;
  // The pseudo-angles are left alone, which holds only for equal, positive factors. The radius
  // follows sx.
  for (Stroke& s : out) s.ax *= sx, s.ay *= sy, s.bx *= sx, s.by *= sy, s.cx *= sx, s.cy *= sy, s.r *= sx;
  return out;
}

// These advances match the right edge of the strokes in Letter, so change both together.
// Characters that Letter doesn't draw still take 0.7, or 0.35 for a space.
double LetterWidth(char c) {
  switch (c) {
    case 'I': return 0;
    case 'E':
    case 'L': return 0.6;
    case 'V':
    case 'A': return 0.76;
    case 'M': return 0.84;
    case 'Q': return 0.8;
    case ' ': return 0.35;
    default: return 0.7;
  }
}

Shape Letter(char c) {
  auto bowl = [](Shape& s) {  // the upper bowl of R and P
    s.push_back(Segment(0, 0, 0.45, 0));
    // The right half of a circle, from the top (270) through +x to the bottom (450), reaching x =
    // 0.7.
    s.push_back(Arc(0.45, 0.25, 0.25, 270, 450));
    s.push_back(Segment(0, 0.5, 0.45, 0.5));
  };
  Shape s;
  switch (c) {
    case 'O':
    case 'Q':
      s.push_back(Segment(0, 0.35, 0, 0.65));
      s.push_back(Segment(0.7, 0.35, 0.7, 0.65));
      // Two half circles of radius 0.35, centred at 0.35 and 0.65, fill the height from 0 to 1;
      // the straight sides join them.
      s.push_back(Arc(0.35, 0.35, 0.35, 180, 360));
      s.push_back(Arc(0.35, 0.65, 0.35, 0, 180));
      // The tail ends at y = 1.06, slightly below the letter box.
      if (c == 'Q') s.push_back(Segment(0.45, 0.72, 0.8, 1.06));
      break;
    case 'G':  // an O opened at the upper right, with a bar in
      s.push_back(Segment(0, 0.35, 0, 0.65));
      s.push_back(Arc(0.35, 0.35, 0.35, 180, 330));
      s.push_back(Arc(0.35, 0.65, 0.35, 0, 180));
      s.push_back(Segment(0.7, 0.52, 0.7, 0.65));
      s.push_back(Segment(0.4, 0.52, 0.7, 0.52));
      break;
    case 'U':
      s.push_back(Segment(0, 0, 0, 0.65));
      s.push_back(Segment(0.7, 0, 0.7, 0.65));
      s.push_back(Arc(0.35, 0.65, 0.35, 0, 180));
      break;
    case 'R':
      s.push_back(Segment(0, 0, 0, 1));
      bowl(s);
      s.push_back(Segment(0.38, 0.5, 0.7, 1));
      break;
    case 'P':
      s.push_back(Segment(0, 0, 0, 1));
      bowl(s);
      break;
    case 'V':
      s.push_back(Segment(0, 0, 0.38, 1));
      s.push_back(Segment(0.76, 0, 0.38, 1));
      break;
    case 'A':
      s.push_back(Segment(0, 1, 0.38, 0));
      s.push_back(Segment(0.38, 0, 0.76, 1));
      s.push_back(Segment(0.17, 0.62, 0.59, 0.62));
      break;
    case 'N':
      s.push_back(Segment(0, 1, 0, 0));
      s.push_back(Segment(0, 0, 0.7, 1));
      s.push_back(Segment(0.7, 1, 0.7, 0));
      break;
    case 'E':
      s.push_back(Segment(0, 0, 0, 1));
      s.push_back(Segment(0, 0, 0.6, 0));
      s.push_back(Segment(0, 0.5, 0.48, 0.5));
      s.push_back(Segment(0, 1, 0.6, 1));
      break;
    case 'L':
      s.push_back(Segment(0, 0, 0, 1));
      s.push_back(Segment(0, 1, 0.6, 1));
      break;
    case 'M':
      s.push_back(Segment(0, 1, 0, 0));
      s.push_back(Segment(0, 0, 0.42, 0.62));
      s.push_back(Segment(0.42, 0.62, 0.84, 0));
      s.push_back(Segment(0.84, 0, 0.84, 1));
      break;
    case 'I': s.push_back(Segment(0, 0, 0, 1)); break;
    case 'H':
      s.push_back(Segment(0, 0, 0, 1));
      s.push_back(Segment(0.7, 0, 0.7, 1));
      s.push_back(Segment(0, 0.5, 0.7, 0.5));
      break;
    default: break;
  }
  return s;
}

double WordWidth(std::string_view text, double height, double gap) {
  double width = 0;
  // The gap is added only between letters: "LI" at height 40 with gap 6 is 24 + 6 + 0 = 30.
  for (size_t i = 0; i < text.size(); ++i) width += LetterWidth(text[i]) * height + (i + 1 < text.size() ? gap : 0);
  return width;
}

Shape Word(std::string_view text, double x, double y, double height, double gap, double* width) {
  Shape out;
  double cursor = x;
  for (char c : text) {
    // Scaling must come first, because it works about the origin and would otherwise multiply the
    // cursor position too.
    for (const Stroke& s : Translate(Scale(Letter(c), height, height), cursor, y)) out.push_back(s);
    cursor += LetterWidth(c) * height + gap;
  }
  // The cursor has a gap after the last letter, so the width is worked out separately. width may
  // be null.
  if (width) *width = WordWidth(text, height, gap);
  return out;
}

std::array<int, 16> SolidColours(int colour) {
  std::array<int, 16> c;
  c.fill(colour);
  return c;
}

void DrawRimmedText(Picture& pic, int x, int y, std::string_view text, int rows, int colour, int rim) {
  // The eight shifted copies go down first so that the text itself covers their middle.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx || dy) DrawRomText(pic, x + dx, y + dy, text, rows, SolidColours(rim));
  DrawRomText(pic, x, y, text, rows, SolidColours(colour));
}

void DrawRomText(Picture& pic, int x, int y, std::string_view text, int rows, const std::array<int, 16>& colours,
                 int scale) {
  // Any rows value other than 16 selects the 8x8 font, so pass only 8 or 16 to keep the glyph
  // offsets right.
  const uint8_t* font = rows == 16 ? host::kRomFont8x16 : host::kRomFont8x8;
  for (size_t k = 0; k < text.size(); ++k) {
    // The cast keeps bytes from 128 up from becoming negative offsets where char is signed.
    const uint8_t* glyph = font + static_cast<uint8_t>(text[k]) * rows;
    // Bit 7 is the leftmost pixel. With 8 rows the colours used are 0, 2, 4 up to 14; with 16 rows
    // each row has its own. At scale 3, column 2 of the second letter covers x + 30 to x + 32.
    for (int r = 0; r < rows; ++r)
      for (int i = 0; i < 8; ++i)
        if (glyph[r] & (0x80 >> i))
          FillRect(pic, x + (static_cast<int>(k) * 8 + i) * scale, y + r * scale,
                   x + (static_cast<int>(k) * 8 + i) * scale + scale - 1, y + r * scale + scale - 1,
                   colours[r * 16 / rows]);
  }
}

}  // namespace datagen
