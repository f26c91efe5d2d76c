// The icon: the worm curled into a Q on a dark rounded tile, drawn at any
// size with 4x4 supersampling into RGBA, and the same shapes as an SVG for
// the scalable icon.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "pictures.h"

namespace datagen {

namespace {

// The shapes, in units of the tile's side.
struct Geometry {
  double hx = 0.77, hy = 0.78, hr = 0.14;            // the head
  double cx = 0.42, cy = 0.41, rr = 0.23, w = 0.08;  // the ring of the Q: centre, radius, half width
  double outline = 0.018;                            // the dark line around body and head
  double corner = 0.2;                               // the tile's rounded corners
  double tipRadius = 0.026;                          // the red tips around the ring
  // Where the tail leaves the ring towards the head.
  double tx() const { return cx + rr * 0.7071; }
  double ty() const { return cy + rr * 0.7071; }
  // An eye (side -1 or 1): its centre.
  double ex(int side) const { return hx + 0.03 + side * 0.06; }
  double ey(int side) const { return hy - 0.03 - side * 0.06; }
  // Tip k of 12: its centre.
  double tipX(int k) const { return cx + (rr + w + 0.03) * CosDeg(k * 30 + 15); }
  double tipY(int k) const { return cy + (rr + w + 0.03) * SinDeg(k * 30 + 15); }
  // The distance from (u, v) to the tail's centre line.
  double TailOff(double u, double v) const {
    const double sx = hx - tx(), sy = hy - ty(), len2 = sx * sx + sy * sy;
    const double s = std::clamp(((u - tx()) * sx + (v - ty()) * sy) / len2, 0.0, 1.0);
    return std::hypot(u - (tx() + s * sx), v - (ty() + s * sy));
  }
};
constexpr Geometry kShape;

const Rgb kLine = {4, 16, 8};
const Rgb kBorder = {60, 72, 132};
const Rgb kTip = {236, 40, 32};
const Rgb kEyeWhite = {252, 252, 252}, kPupil = {8, 8, 16};
const std::vector<Rgb> kBody = {{8, 44, 20}, {36, 128, 40}, {96, 212, 64}, {200, 252, 148}, {252, 252, 228}};
const std::vector<Rgb> kHead = {{96, 52, 8}, {220, 160, 28}, {252, 232, 80}, {252, 252, 220}};
const std::vector<Rgb> kTile = {{36, 44, 92}, {14, 18, 44}, {6, 8, 20}};  // top to bottom

struct Colour {
  double r, g, b, a;
};

Rgb Along(const std::vector<Rgb>& stops, double s) {
  s = std::clamp(s, 0.0, 1.0) * static_cast<double>(stops.size() - 1);
  size_t k = std::min(static_cast<size_t>(s), stops.size() - 2);
  double f = s - static_cast<double>(k);
  const Rgb &a = stops[k], &b = stops[k + 1];
  return {static_cast<int>(a.r + (b.r - a.r) * f), static_cast<int>(a.g + (b.g - a.g) * f),
          static_cast<int>(a.b + (b.b - a.b) * f)};
}

double Shade(double nx, double ny, double z) {
  double lambert = std::max(0.0, nx * -0.45 + ny * -0.62 + z * 0.64);
  return 0.12 + 0.8 * lambert + (lambert > 0.93 ? (lambert - 0.93) * 3 : 0);
}

Colour Opaque(Rgb c) { return {static_cast<double>(c.r), static_cast<double>(c.g), static_cast<double>(c.b), 1}; }

// The colour of the icon at (u, v), both 0..1 across the tile.
Colour Sample(double u, double v) {
  const Geometry& g = kShape;
  // The head: a sphere low on the right, at the end of the Q's tail.
  double dx = u - g.hx, dy = v - g.hy, hd = std::sqrt(dx * dx + dy * dy);
  if (hd < g.hr) {
    for (int side = -1; side <= 1; side += 2) {  // eyes, looking down and right
      double ex = g.ex(side), ey = g.ey(side);
      double ed = std::sqrt((u - ex) * (u - ex) + (v - ey) * (v - ey));
      double pd = std::sqrt((u - ex - 0.015) * (u - ex - 0.015) + (v - ey - 0.015) * (v - ey - 0.015));
      if (pd < 0.025) return Opaque(kPupil);
      if (ed < 0.05) return Opaque(kEyeWhite);
      if (ed < 0.062) return Opaque(kLine);
    }
    double z = std::sqrt(std::max(0.0, 1 - (hd / g.hr) * (hd / g.hr)));
    return Opaque(Along(kHead, Shade(dx / g.hr, dy / g.hr, z)));
  }
  if (hd < g.hr + g.outline) return Opaque(kLine);

  // The body: a ring for the O, and the tail of the Q leading to the head.
  double px = u - g.cx, py = v - g.cy, pr = std::sqrt(px * px + py * py);
  double ringOff = std::fabs(pr - g.rr);
  double sx = g.hx - g.tx(), sy = g.hy - g.ty(), len2 = sx * sx + sy * sy;
  double s = std::clamp(((u - g.tx()) * sx + (v - g.ty()) * sy) / len2, 0.0, 1.0);
  double qx = u - (g.tx() + s * sx), qy = v - (g.ty() + s * sy), tailOff = std::sqrt(qx * qx + qy * qy);
  double off, nx, ny;
  if (tailOff < ringOff) {
    off = tailOff, nx = tailOff > 0 ? qx / tailOff : 0, ny = tailOff > 0 ? qy / tailOff : 0;
  } else {
    double sign = pr > g.rr ? 1 : -1;
    off = ringOff, nx = pr > 0 ? sign * px / pr : 0, ny = pr > 0 ? sign * py / pr : 0;
  }
  if (off < g.w) {
    double t = off / g.w;
    return Opaque(Along(kBody, Shade(nx * t, ny * t, std::sqrt(std::max(0.0, 1 - t * t)))));
  }
  if (off < g.w + g.outline) return Opaque(kLine);
  // Red tips around the outside of the ring, the trail's warning.
  if (pr > g.rr + g.w && pr < g.rr + g.w + 0.06 && tailOff > g.w + 0.03) {
    for (int k = 0; k < 12; ++k) {
      double ax = g.tipX(k), ay = g.tipY(k);
      if ((u - ax) * (u - ax) + (v - ay) * (v - ay) < g.tipRadius * g.tipRadius) return Opaque(kTip);
    }
  }

  // The tile: rounded corners, deep blue, lighter towards the top.
  double ex = std::max(std::fabs(u - 0.5) - (0.5 - g.corner), 0.0),
         ey = std::max(std::fabs(v - 0.5) - (0.5 - g.corner), 0.0);
  double outside = std::sqrt(ex * ex + ey * ey) - g.corner;
  if (outside > -0.005) return {0, 0, 0, 0};
  if (outside > -0.03) return Opaque(kBorder);
  return Opaque(Along(kTile, v));
}

// ---- the SVG ----

// Coordinates on a 256-unit canvas, two decimals, the same on every machine.
std::string N(double units) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", units * 256);
  return text;
}

std::string Hex(Rgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

std::string Circle(double x, double y, double r, const std::string& fill) {
  return "  <circle cx=\"" + N(x) + "\" cy=\"" + N(y) + "\" r=\"" + N(r) + "\" fill=\"" + fill + "\"/>\n";
}

// Gradient stops evenly spread over 0..1, `last` first when reversed.
std::string Stops(const std::vector<Rgb>& stops, bool reversed) {
  std::string out;
  for (size_t i = 0; i < stops.size(); ++i) {
    char offset[16];
    std::snprintf(offset, sizeof offset, "%.3f", static_cast<double>(i) / static_cast<double>(stops.size() - 1));
    out += "      <stop offset=\"" + std::string(offset) + "\" stop-color=\"" +
           Hex(stops[reversed ? stops.size() - 1 - i : i]) + "\"/>\n";
  }
  return out;
}

}  // namespace

// The raster icon's shapes with its light from the top left given by
// gradients: the tile, the tips, the body with its outline, the head, the eyes.
std::string MakeIconSvg() {
  const Geometry& g = kShape;
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
      "  <title>Quorvane</title>\n"
      "  <defs>\n"
      "    <linearGradient id=\"tile\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">\n" +
      Stops(kTile, false) +
      "    </linearGradient>\n"
      "    <linearGradient id=\"body\" x1=\"0.2\" y1=\"0.1\" x2=\"0.8\" y2=\"0.9\">\n" +
      Stops({kBody[3], kBody[2], kBody[1]}, false) +
      "    </linearGradient>\n"
      "    <radialGradient id=\"head\" cx=\"0.5\" cy=\"0.5\" fx=\"0.3\" fy=\"0.25\" r=\"0.55\">\n" +
      Stops(kHead, true) +
      "    </radialGradient>\n"
      "  </defs>\n";
  // The tile and its rim.
  svg += "  <rect x=\"" + N(0.005) + "\" y=\"" + N(0.005) + "\" width=\"" + N(0.99) + "\" height=\"" + N(0.99) +
         "\" rx=\"" + N(g.corner - 0.005) + "\" fill=\"" + Hex(kBorder) + "\"/>\n";
  svg += "  <rect x=\"" + N(0.03) + "\" y=\"" + N(0.03) + "\" width=\"" + N(0.94) + "\" height=\"" + N(0.94) +
         "\" rx=\"" + N(g.corner - 0.03) + "\" fill=\"url(#tile)\"/>\n";
  // The tips that the tail leaves room for.
  for (int k = 0; k < 12; ++k)
    if (g.TailOff(g.tipX(k), g.tipY(k)) > g.w + 0.03 + g.tipRadius)
      svg += Circle(g.tipX(k), g.tipY(k), g.tipRadius, Hex(kTip));
  // The body: the outline as a wider stroke beneath, then the body itself.
  for (const auto& [width, paint] :
       {std::pair{2 * (g.w + g.outline), Hex(kLine)}, std::pair{2 * g.w, std::string("url(#body)")}}) {
    svg += "  <g fill=\"none\" stroke=\"" + paint + "\" stroke-width=\"" + N(width) + "\" stroke-linecap=\"round\">\n";
    svg += "    <circle cx=\"" + N(g.cx) + "\" cy=\"" + N(g.cy) + "\" r=\"" + N(g.rr) + "\"/>\n";
    svg +=
        "    <line x1=\"" + N(g.tx()) + "\" y1=\"" + N(g.ty()) + "\" x2=\"" + N(g.hx) + "\" y2=\"" + N(g.hy) + "\"/>\n";
    svg += "  </g>\n";
  }
  // The head, and its eyes looking down and right.
  svg += Circle(g.hx, g.hy, g.hr + g.outline, Hex(kLine));
  svg += Circle(g.hx, g.hy, g.hr, "url(#head)");
  for (int side = -1; side <= 1; side += 2) {
    svg += Circle(g.ex(side), g.ey(side), 0.062, Hex(kLine));
    svg += Circle(g.ex(side), g.ey(side), 0.05, Hex(kEyeWhite));
    svg += Circle(g.ex(side) + 0.015, g.ey(side) + 0.015, 0.025, Hex(kPupil));
  }
  return svg + "</svg>\n";
}

std::vector<uint8_t> MakeIcon(int size) {
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  const int n = 4;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < n; ++sy)
        for (int sx = 0; sx < n; ++sx) {
          Colour c = Sample((x + (sx + 0.5) / n) / size, (y + (sy + 0.5) / n) / size);
          r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
        }
      uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      if (a > 0) {
        p[0] = static_cast<uint8_t>(std::clamp(r / a + 0.5, 0.0, 255.0));
        p[1] = static_cast<uint8_t>(std::clamp(g / a + 0.5, 0.0, 255.0));
        p[2] = static_cast<uint8_t>(std::clamp(b / a + 0.5, 0.0, 255.0));
      }
      p[3] = static_cast<uint8_t>(a * 255 / (n * n) + 0.5);
    }
  return rgba;
}

}  // namespace datagen
