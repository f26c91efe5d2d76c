// The icon: the worm curled into a Q on a dark rounded tile, drawn at any
// size with 4x4 supersampling into RGBA.
#include <algorithm>
#include <cmath>

#include "pictures.h"

namespace datagen {

namespace {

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
  const std::vector<Rgb> body = {{8, 44, 20}, {36, 128, 40}, {96, 212, 64}, {200, 252, 148}, {252, 252, 228}};
  const std::vector<Rgb> head = {{96, 52, 8}, {220, 160, 28}, {252, 232, 80}, {252, 252, 220}};
  const Rgb line = {4, 16, 8};

  // The head: a sphere low on the right, at the end of the Q's tail.
  const double hx = 0.77, hy = 0.78, hr = 0.14;
  double dx = u - hx, dy = v - hy, hd = std::sqrt(dx * dx + dy * dy);
  if (hd < hr) {
    for (int side = -1; side <= 1; side += 2) {  // eyes, looking down and right
      double ex = hx + 0.03 + side * 0.06, ey = hy - 0.03 - side * 0.06;
      double ed = std::sqrt((u - ex) * (u - ex) + (v - ey) * (v - ey));
      double pd = std::sqrt((u - ex - 0.015) * (u - ex - 0.015) + (v - ey - 0.015) * (v - ey - 0.015));
      if (pd < 0.025) return Opaque({8, 8, 16});
      if (ed < 0.05) return Opaque({252, 252, 252});
      if (ed < 0.062) return Opaque(line);
    }
    double z = std::sqrt(std::max(0.0, 1 - (hd / hr) * (hd / hr)));
    return Opaque(Along(head, Shade(dx / hr, dy / hr, z)));
  }
  if (hd < hr + 0.018) return Opaque(line);

  // The body: a ring for the O, and the tail of the Q leading to the head.
  const double cx = 0.42, cy = 0.41, rr = 0.23, w = 0.08;
  double px = u - cx, py = v - cy, pr = std::sqrt(px * px + py * py);
  double ringOff = std::fabs(pr - rr);
  double tx = cx + rr * 0.7071, ty = cy + rr * 0.7071;  // the tail leaves the ring towards the head
  double sx = hx - tx, sy = hy - ty, len2 = sx * sx + sy * sy;
  double s = std::clamp(((u - tx) * sx + (v - ty) * sy) / len2, 0.0, 1.0);
  double qx = u - (tx + s * sx), qy = v - (ty + s * sy), tailOff = std::sqrt(qx * qx + qy * qy);
  double off, nx, ny;
  if (tailOff < ringOff) {
    off = tailOff, nx = tailOff > 0 ? qx / tailOff : 0, ny = tailOff > 0 ? qy / tailOff : 0;
  } else {
    double sign = pr > rr ? 1 : -1;
    off = ringOff, nx = pr > 0 ? sign * px / pr : 0, ny = pr > 0 ? sign * py / pr : 0;
  }
  if (off < w) {
    double t = off / w;
    return Opaque(Along(body, Shade(nx * t, ny * t, std::sqrt(std::max(0.0, 1 - t * t)))));
  }
  if (off < w + 0.018) return Opaque(line);
  // Red tips around the outside of the ring, the trail's warning.
  if (pr > rr + w && pr < rr + w + 0.06 && tailOff > w + 0.03) {
    for (int k = 0; k < 12; ++k) {
      double ax = cx + (rr + w + 0.03) * CosDeg(k * 30 + 15), ay = cy + (rr + w + 0.03) * SinDeg(k * 30 + 15);
      if ((u - ax) * (u - ax) + (v - ay) * (v - ay) < 0.026 * 0.026) return Opaque({236, 40, 32});
    }
  }

  // The tile: rounded corners, deep blue, lighter towards the top.
  const double corner = 0.2;
  double ex = std::max(std::fabs(u - 0.5) - (0.5 - corner), 0.0), ey = std::max(std::fabs(v - 0.5) - (0.5 - corner), 0.0);
  double outside = std::sqrt(ex * ex + ey * ey) - corner;
  if (outside > -0.005) return {0, 0, 0, 0};
  if (outside > -0.03) return Opaque({60, 72, 132});
  return Opaque(Along({{36, 44, 92}, {14, 18, 44}, {6, 8, 20}}, v));
}

}  // namespace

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
