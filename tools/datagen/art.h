// art.h — the drawing kit of the data generator: a 320x200 indexed picture with
// its palette, ordered dithering, a fixed-seed random generator, value noise,
// distance-field shapes and ROM-font text.
//
// Usage: fill a Picture with ramps (SetRamp) and pixels (Put, DitherPut, ...),
// then hand it to WritePcx. Everything here is integer math or IEEE double
// arithmetic with +, -, *, / and sqrt only, so a picture comes out the same
// byte for byte on every machine (the build turns off FMA contraction).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace datagen {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

struct Rgb {
  int r = 0, g = 0, b = 0;  // 0..255
};

struct Picture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kWidth * kHeight, 0);
  std::array<uint8_t, 768> palette{};  // 8-bit components, multiples of 4
};

// Palette entries. Components are stored as multiples of 4, so the game's
// shift right by 2 gives exactly the 6-bit value meant.
void SetColour(Picture& pic, int index, Rgb c);
// Entries first..first+count-1 spread evenly from a to b (both ends included).
void SetRamp(Picture& pic, int first, int count, Rgb a, Rgb b);
// The same through a list of stops, spread evenly over the entries.
void SetRampStops(Picture& pic, int first, int count, const std::vector<Rgb>& stops);
Rgb Mix(Rgb a, Rgb b, int num, int den);  // a + (b - a) * num / den

// Pixels. Put ignores points outside the picture.
void Put(Picture& pic, int x, int y, int colour);
void FillRect(Picture& pic, int x1, int y1, int x2, int y2, int colour);

// Ordered dithering: a level 0..65535 mapped onto `count` palette entries from
// `first`, with the 8x8 Bayer threshold of the pixel's position.
int DitherIndex(int x, int y, int level, int first, int count);
void DitherPut(Picture& pic, int x, int y, int level, int first, int count);
int ToLevel(double s);  // 0..1 -> 0..65535, clamped

// A fixed-seed generator (splitmix64) for scattering stars and the like.
struct Random {
  uint64_t state;
  explicit Random(uint64_t seed) : state(seed) {}
  uint64_t Next();
  int Below(int bound);  // 0..bound-1
};

// Smooth value noise, 0..65535, cells of `cell` pixels, summed over `octaves`
// halving cell sizes. Deterministic in (x, y, seed).
int ValueNoise(int x, int y, int cell, int octaves, uint32_t seed);

// Distance fields. A Shape is a set of strokes (segments and circular arcs);
// its distance at a point is the distance to the nearest stroke's centre line.
struct Stroke {
  bool arc = false;
  double ax = 0, ay = 0, bx = 0, by = 0;  // segment ends, or the arc's two ends
  double cx = 0, cy = 0, r = 0;           // arc centre and radius
  double from = 0, to = 0;                // arc as pseudo-angles, clockwise from..to
};
using Shape = std::vector<Stroke>;

Stroke Segment(double ax, double ay, double bx, double by);
// Arc around (cx, cy) from `fromDeg` clockwise to `toDeg` (screen degrees,
// 0 = right, 90 = down); toDeg - fromDeg of 360 is a whole circle.
Stroke Arc(double cx, double cy, double r, int fromDeg, int toDeg);
// Sine and cosine of whole degrees by a fixed series, the same everywhere.
double SinDeg(double deg);
double CosDeg(double deg);

double DistanceToStroke(const Stroke& s, double px, double py);
double DistanceToShape(const Shape& shape, double px, double py);
Shape Translate(const Shape& shape, double dx, double dy);
Shape Scale(const Shape& shape, double sx, double sy);

// The logo alphabet: capitals drawn as strokes in a box 1 unit high and
// LetterWidth(c) wide, origin at the top left. Letters not drawn give nothing.
Shape Letter(char c);
double LetterWidth(char c);
// A word laid out with `gap` between letters, scaled to `height` pixels, with
// its top left at (x, y). Returns its width in pixels through *width.
Shape Word(std::string_view text, double x, double y, double height, double gap, double* width);
double WordWidth(std::string_view text, double height, double gap);

// ROM-font text (CP437 bytes). rows is 8 or 16; the colour of glyph row r is
// colours[r * 16 / rows]; scale enlarges each font pixel to scale x scale.
void DrawRomText(Picture& pic, int x, int y, std::string_view text, int rows, const std::array<int, 16>& colours,
                 int scale = 1);
std::array<int, 16> SolidColours(int colour);
// Solid text with a one-pixel rim of `rim` all round, to read on anything.
void DrawRimmedText(Picture& pic, int x, int y, std::string_view text, int rows, int colour, int rim);

}  // namespace datagen
