// Sky, stars, chrome letters and the worm of the scene pictures.
#include "scene.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

// Light falls from the top left, a little from the front.
constexpr double kLightX = -0.45, kLightY = -0.62, kLightZ = 0.64;

// Pixel bounds with both ends included; when x1 exceeds x2 or y1 exceeds y2, the loops over it run
// zero times.
struct Box {
  int x1, y1, x2, y2;
};

Box PathBox(const std::vector<Point>& path, double margin) {
  // Starts inside out, so an empty path, or one wholly outside the picture, ends up as an empty
  // box after the clamping below.
  Box b{kWidth, kHeight, -1, -1};
  for (const Point& p : path) {
    b.x1 = std::min(b.x1, static_cast<int>(std::floor(p.x - margin)));
    b.y1 = std::min(b.y1, static_cast<int>(std::floor(p.y - margin)));
    b.x2 = std::max(b.x2, static_cast<int>(std::ceil(p.x + margin)));
    b.y2 = std::max(b.y2, static_cast<int>(std::ceil(p.y + margin)));
  }
  b.x1 = std::max(b.x1, 0), b.y1 = std::max(b.y1, 0);
  b.x2 = std::min(b.x2, kWidth - 1), b.y2 = std::min(b.y2, kHeight - 1);
  return b;
}

// Shading of a sphere or tube: n is the outward direction in the picture
// plane scaled by the distance ratio, z the height above it.
double Shade(double nx, double ny, double z) {
  // Sides turned away from the light clamp to 0 and keep the 0.12 ambient term. A surface facing
  // the viewer (0, 0, 1) gives 0.12 + 0.8 * 0.64 = 0.632; one facing the light passes 1, at about
  // 1.12.
  double lambert = std::max(0.0, nx * kLightX + ny * kLightY + z * kLightZ);
  double shade = 0.12 + 0.8 * lambert;
  if (lambert > 0.93) shade += (lambert - 0.93) * 3;  // a small wet highlight
  return shade;
}

// Fills the pixels whose centres lie within r. A tiny disc can therefore colour nothing: centred
// on a pixel corner, the nearest centres are 0.71 away, so r = 0.6 misses them.
void Disc(Picture& pic, double cx, double cy, double r, int colour) {
  for (int y = static_cast<int>(std::floor(cy - r)); y <= static_cast<int>(std::ceil(cy + r)); ++y)
    for (int x = static_cast<int>(std::floor(cx - r)); x <= static_cast<int>(std::ceil(cx + r)); ++x) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (dx * dx + dy * dy <= r * r) Put(pic, x, y, colour);
    }
}

// Paints tongue, head, then eyes, each over the last. (dirX, dirY) must have length 1, because it
// scales every offset, and (-dirY, dirX) is used as the sideways direction. When dazed, the tongue
// loop's limit of 0 lies below its start, so no tongue appears.
void DrawHead(Picture& pic, Point at, double dirX, double dirY, double r, bool dazed) {
  const SceneLayout& k = kScene;
  // Tongue first, so the head covers its root: a red fork flicking forward.
  for (double s = r * 0.7; s < (dazed ? 0 : r + 5); s += 0.25) {
    // The two tines share one line until 2.5 pixels beyond the head, then spread: at s = r + 4.5
    // each is 1.6 pixels off the axis.
    double fork = s > r + 2.5 ? (s - r - 2.5) * 0.8 : 0;
    for (int side = -1; side <= 1; side += 2) {
      double x = at.x + dirX * s - dirY * fork * side, y = at.y + dirY * s + dirX * fork * side;
      Put(pic, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), k.tongue);
    }
  }
  for (int y = static_cast<int>(at.y - r - 2); y <= static_cast<int>(at.y + r + 2); ++y)
    for (int x = static_cast<int>(at.x - r - 2); x <= static_cast<int>(at.x + r + 2); ++x) {
      double dx = x + 0.5 - at.x, dy = y + 0.5 - at.y;
      double d = std::sqrt(dx * dx + dy * dy);
      if (d <= r) {
        // Height of a unit sphere at this distance from the centre, so (dx / r, dy / r, z) is a
        // unit normal for Shade.
        double z = std::sqrt(std::max(0.0, 1 - (d / r) * (d / r)));
        DitherPut(pic, x, y, ToLevel(Shade(dx / r, dy / r, z)), k.head, k.headCount);
      } else if (d <= r + 1) {
        Put(pic, x, y, k.wormLine);
      }
    }
  // Eyes looking ahead, set apart across the heading.
  for (int side = -1; side <= 1; side += 2) {
    // Facing right with r = 10, the eyes sit 3 pixels ahead, at 6 above and 3.6 below the centre;
    // the r * 0.12 lift is always up the screen, whatever the heading.
    double ex = at.x + dirX * r * 0.3 - dirY * r * 0.48 * side;
    double ey = at.y + dirY * r * 0.3 + dirX * r * 0.48 * side - r * 0.12;
    // The slightly larger dark disc must come first; what the white one leaves uncovered is the
    // eye's rim.
    Disc(pic, ex, ey, r * 0.36 + 0.4, k.wormLine);
    Disc(pic, ex, ey, r * 0.36, k.eyeWhite);
    if (dazed) {
      // Two diagonal strokes make the cross, in quarter-pixel steps so that no pixel is skipped.
      for (double s = -r * 0.24; s <= r * 0.24; s += 0.25) {
        Put(pic, static_cast<int>(std::floor(ex + s)), static_cast<int>(std::floor(ey + s)), k.pupil);
        Put(pic, static_cast<int>(std::floor(ex + s)), static_cast<int>(std::floor(ey - s)), k.pupil);
      }
      continue;
    }
    // Shifting the pupil along the heading makes the worm look where it is going; the white dot up
    // and to the left agrees with the light.
    Disc(pic, ex + dirX * r * 0.14, ey + dirY * r * 0.14, r * 0.17 + 0.3, k.pupil);
    Put(pic, static_cast<int>(std::floor(ex - r * 0.12)), static_cast<int>(std::floor(ey - r * 0.14)), k.eyeWhite);
  }
}

}  // namespace

// Leaves the sky, ground and metal ramps unset, since those differ between pictures; the caller's
// palette function fills them.
void SceneRamps(Picture& pic) {
  const SceneLayout& k = kScene;
  SetRampStops(pic, k.stars, k.starCount, {{72, 80, 120}, {160, 168, 212}, {252, 252, 252}});
  // Chrome: a cold sky above the letters' horizon, warm earth below it.
  std::vector<Rgb> chrome = {{24, 48, 148}, {92, 148, 232}, {212, 236, 252}, {252, 252, 252}};
  SetRampStops(pic, k.face, 15, chrome);
  // The second chrome ramp starts dark right after the near-white end of the first, at entry 15 of
  // 32. That hard jump is the horizon line seen in the letters.
  SetRampStops(pic, k.face + 15, k.faceCount - 15, {{56, 28, 20}, {168, 88, 36}, {244, 180, 84}, {252, 236, 172}});
  SetRamp(pic, k.extrude, k.extrudeCount, {128, 64, 176}, {32, 12, 60});
  SetColour(pic, k.outline, {8, 4, 20});
  SetColour(pic, k.glint, {252, 252, 252});
  SetColour(pic, k.edge, {20, 24, 72});
  SetRampStops(pic, k.body, k.bodyCount, {{8, 44, 20}, {36, 128, 40}, {96, 212, 64}, {200, 252, 148}, {252, 252, 228}});
  SetRampStops(pic, k.head, k.headCount, {{96, 52, 8}, {220, 160, 28}, {252, 232, 80}, {252, 252, 220}});
  SetColour(pic, k.eyeWhite, {252, 252, 252});
  SetColour(pic, k.pupil, {8, 8, 16});
  SetColour(pic, k.spike, {236, 40, 32});
  SetColour(pic, k.tongue, {252, 64, 96});
  SetColour(pic, k.wormLine, {4, 16, 8});
}

void DrawSky(Picture& pic, int y1, int y2) {
  for (int y = y1; y <= y2; ++y) {
    // Runs from 0 on row y1 to 65535 on row y2; a sky of one row takes 0, which avoids dividing by
    // zero.
    int level = y2 == y1 ? 0 : static_cast<int>(static_cast<int64_t>(y - y1) * 65535 / (y2 - y1));
    for (int x = 0; x < kWidth; ++x) DitherPut(pic, x, y, level, kScene.sky, kScene.skyCount);
  }
}

// The seed fixes the whole field. Every star draws from the same generator in sequence, so an
// added or removed draw moves all the stars after it.
void DrawStars(Picture& pic, int y1, int y2, int count, uint64_t seed) {
  Random rnd(seed);
  const SceneLayout& k = kScene;
  for (int i = 0; i < count; ++i) {
    int x = rnd.Below(kWidth), y = y1 + rnd.Below(y2 - y1 + 1);
    int kind = rnd.Below(100);
    // Out of 100 kinds, 70 take the three faint shades, 25 the three brighter ones and 5 become
    // crosses, whose arms can reach one row beyond y1..y2.
    if (kind < 70) {
      Put(pic, x, y, k.stars + rnd.Below(3));
    } else if (kind < 95) {
      Put(pic, x, y, k.stars + 3 + rnd.Below(3));
    } else {  // a bright star with a small cross of light
      Put(pic, x, y, k.stars + k.starCount - 1);
      Put(pic, x - 1, y, k.stars + 2), Put(pic, x + 1, y, k.stars + 2);
      Put(pic, x, y - 1, k.stars + 2), Put(pic, x, y + 1, k.stars + 2);
    }
  }
}

// Adds the same stroke and extrusion allowances as DrawLogo's return value, so a caller can centre
// the word before drawing it.
double LogoWidth(std::string_view text, const LogoStyle& style) {
  return WordWidth(text, style.height, style.gap) + 2 * style.halfWidth + style.depth;
}

// Tests each pixel by its distance to the letters' centre lines: within halfWidth it is face,
// otherwise extrusion, otherwise outline, otherwise the background stays.
double DrawLogo(Picture& pic, std::string_view text, double x, double y, const LogoStyle& style) {
  const SceneLayout& k = kScene;
  const double w = style.halfWidth;
  double width = 0;
  // Moving the centre lines in by w puts the outer edge of the strokes, not their middle, at (x,
  // y).
  Shape shape = Word(text, x + w, y + w, style.height, style.gap, &width);
  int x1 = static_cast<int>(x) - 2, y1 = static_cast<int>(y) - 2;
  int x2 = static_cast<int>(x + width + 2 * w + style.depth) + 2;
  int y2 = static_cast<int>(y + style.height * 1.1 + 2 * w + style.depth) + 2;
  // Negative inside a stroke, zero on its edge, positive outside.
  auto dist = [&](double px, double py) { return DistanceToShape(shape, px, py) - w; };
  for (int py = std::max(y1, 0); py <= std::min(y2, kHeight - 1); ++py) {
    for (int px = std::max(x1, 0); px <= std::min(x2, kWidth - 1); ++px) {
      double cx = px + 0.5, cy = py + 0.5;
      double face = dist(cx, cy);
      if (face < 0) {
        double v = (cy - y) / (style.height + 2 * w);
        int colour = DitherIndex(px, py, ToLevel(v), k.face, k.faceCount);
        if (face > -1.6) {  // the bevel: lit towards the light, dark away from it
          // Central differences give the distance's gradient, which points out of the letter. Its
          // dot product with the up-left direction is 0.71 on a left edge (glint), -0.71 on a
          // right edge (dark) and 0 on an upper right slope, which keeps its chrome colour.
          double gx = dist(cx + 0.5, cy) - dist(cx - 0.5, cy);
          double gy = dist(cx, cy + 0.5) - dist(cx, cy - 0.5);
          double len = std::sqrt(gx * gx + gy * gy);
          double facing = len > 0 ? (gx * -0.7071 + gy * -0.7071) / len : 0;
          if (facing > 0.3)
            colour = k.glint;
          else if (facing < -0.45)
            colour = k.edge;
        }
        Put(pic, px, py, colour);
        continue;
      }
      double nearest = face;
      int depth = 0;
      for (int d = 1; d <= style.depth; ++d) {
        // A pixel lies on the extruded side if stepping d pixels up and left lands in the face.
        // The smallest such d is its depth, and the closest miss decides the outline, which thus
        // surrounds face and extrusion together.
        double e = dist(cx - d, cy - d);
        nearest = std::min(nearest, e);
        if (e < 0 && depth == 0) depth = d;
      }
      if (depth > 0) {
        // Spreads the depth over the ramp: with 6 layers and 8 colours, depth 1 takes entry 0,
        // depth 3 entry 2 and depth 6 entry 6. With style.depth 0 this division is never reached.
        Put(pic, px, py, k.extrude + (depth - 1) * k.extrudeCount / style.depth);
      } else if (nearest < 1.2) {
        Put(pic, px, py, k.outline);
      }
    }
  }
  return width + 2 * w + style.depth;
}

// Returns one point more than there are headings, as the start is included.
std::vector<Point> WormPath(double x, double y, const std::vector<double>& headings) {
  std::vector<Point> path;
  path.push_back({x, y});
  for (double heading : headings) {
    x += CosDeg(heading), y += SinDeg(heading);
    path.push_back({x, y});
  }
  return path;
}

// One full swing takes 360 / rate steps, so a rate of 1.5 repeats after 240; phase picks where in
// the swing the tail begins.
std::vector<double> Wave(int steps, double base, double swing, double rate, double phase) {
  std::vector<double> headings;
  for (int i = 0; i < steps; ++i) headings.push_back(base + swing * SinDeg(phase + i * rate));
  return headings;
}

// Paints side tips, body, then head, so each covers the roots of the one before. The path needs a
// length above zero, and its last point must differ from the one five steps earlier, because both
// lengths are divisors.
void DrawWorm(Picture& pic, const std::vector<Point>& path, double radius, bool dazed) {
  const SceneLayout& k = kScene;
  const size_t n = path.size();
  std::vector<double> along(n, 0);
  for (size_t i = 1; i < n; ++i) {
    double dx = path[i].x - path[i - 1].x, dy = path[i].y - path[i - 1].y;
    along[i] = along[i - 1] + std::sqrt(dx * dx + dy * dy);
  }
  const double total = along[n - 1];
  auto radiusAt = [&](double t) {
    // The tail starts at 0.3 of the radius and reaches full width 40% along: for radius 8 that is
    // 2.4 at the tip, 5.2 at 20% and 8 from 40% on.
    double f = t / total;
    return f < 0.4 ? radius * (0.3 + 0.7 * f / 0.4) : radius;
  };

  // The red tips along both sides: the trail's warning, worn by the worm.
  for (double t = 8; t < total - radius * 2; t += 9) {
    size_t i = 1;
    while (i + 1 < n && along[i] < t) ++i;
    double dx = path[i].x - path[i - 1].x, dy = path[i].y - path[i - 1].y;
    double len = std::sqrt(dx * dx + dy * dy);
    // Centres each tip just outside the body's edge, so the body drawn later hides only its inner
    // part.
    double r = radiusAt(t) + 1.3;
    for (int side = -1; side <= 1; side += 2)
      Disc(pic, path[i].x - dy / len * r * side, path[i].y + dx / len * r * side, 0.5 + radiusAt(t) * 0.12, k.spike);
  }

  Box b = PathBox(path, radius + 2);
  for (int py = b.y1; py <= b.y2; ++py) {
    for (int px = b.x1; px <= b.x2; ++px) {
      double cx = px + 0.5, cy = py + 0.5;
      double best = 1e9, bestT = 0, qx = 0, qy = 0;
      for (size_t i = 1; i < n; ++i) {
        double ax = path[i - 1].x, ay = path[i - 1].y;
        // Cheap rejection by the segment's start alone. It loses nothing while steps are at most 2
        // pixels, since body and outline reach radius + 1; longer steps would need a wider margin.
        if (std::fabs(cx - ax) > radius + 3 || std::fabs(cy - ay) > radius + 3) continue;
        double dx = path[i].x - ax, dy = path[i].y - ay;
        double len2 = dx * dx + dy * dy;
        // Projects the pixel centre onto the segment and clamps to its ends; a segment of zero
        // length counts as its start point.
        double s = len2 > 0 ? std::clamp(((cx - ax) * dx + (cy - ay) * dy) / len2, 0.0, 1.0) : 0;
        double ex = cx - (ax + s * dx), ey = cy - (ay + s * dy);
        double d = std::sqrt(ex * ex + ey * ey);
        // Later segments win ties, so the body nearer the head lies on top.
        if (d <= best) best = d, bestT = along[i - 1] + s * (along[i] - along[i - 1]), qx = ex, qy = ey;
      }
      double r = radiusAt(bestT);
      if (best <= r) {
        double q = best / r;
        double z = std::sqrt(std::max(0.0, 1 - q * q));
        double shade = Shade(best > 0 ? qx / r : 0, best > 0 ? qy / r : 0, z);
        // Counted back from the head, so dark bands 1.1 pixels wide begin 0, 6, 12 and so on
        // pixels behind it.
        if (std::fmod(total - bestT, 6.0) < 1.1) shade *= 0.7;  // the rings of an earthworm
        DitherPut(pic, px, py, ToLevel(shade), k.body, k.bodyCount);
      } else if (best <= r + 1) {
        Put(pic, px, py, k.wormLine);
      }
    }
  }

  // Taking the heading over the last five steps smooths it; a shorter path uses its first point
  // instead.
  const Point head = path[n - 1], back = path[n > 6 ? n - 6 : 0];
  double dx = head.x - back.x, dy = head.y - back.y;
  double len = std::sqrt(dx * dx + dy * dy);
  DrawHead(pic, head, dx / len, dy / len, radius * 1.3, dazed);
}

}  // namespace datagen
