// scene.h — the pieces the title, menu and end pictures are built from: a
// dithered sky with stars, the extruded chrome lettering and the worm.
//
// Usage: the three pictures share one palette layout (kScene); a picture sets
// the ramps it wants with SceneRamps or its own SetRamp calls, then draws the
// pieces in back-to-front order. Worm paths come from WormPath, which steers a
// point the way the game steers its worm.
#pragma once

#include <string_view>
#include <vector>

#include "art.h"

namespace datagen {

// Where each ramp of the scene pictures sits in the palette. The menu keeps
// 7, 63, 74, 78, 153..159, 187..196 and 241..247 free for its own texts.
struct SceneLayout {
  int stars = 1, starCount = 6;         // faint to bright
  int sky = 16, skyCount = 32;          // top to horizon
  int face = 80, faceCount = 32;        // chrome, top of a letter to its foot
  int extrude = 112, extrudeCount = 8;  // the letters' depth, near to far
  int outline = 120, glint = 121, edge = 122;
  int body = 124, bodyCount = 24;  // worm body, shadow to highlight
  int head = 160, headCount = 16;  // worm head, shadow to highlight
  int eyeWhite = 176, pupil = 177, spike = 178, tongue = 179, wormLine = 180;
  int ground = 200, groundCount = 16;  // floor or panel
  int metal = 216, metalCount = 8;     // frames and grid lines, dark to light
};
inline constexpr SceneLayout kScene{};

// The worm's and the chrome's ramps, the same in every scene picture.
void SceneRamps(Picture& pic);

// A vertical dithered gradient over rows y1..y2 through the sky ramp, and
// stars scattered over rows y1..y2.
void DrawSky(Picture& pic, int y1, int y2);
void DrawStars(Picture& pic, int y1, int y2, int count, uint64_t seed);

struct LogoStyle {
  double height = 40, gap = 6, halfWidth = 4;
  int depth = 6;  // pixels of extrusion down and to the right
};
// Chrome letters with their top left at (x, y); returns the drawn width.
double DrawLogo(Picture& pic, std::string_view text, double x, double y, const LogoStyle& style);
double LogoWidth(std::string_view text, const LogoStyle& style);

struct Point {
  double x, y;
};
// A path of one-pixel steps from (x, y), step i taken at headings[i] degrees
// (0 = right, 90 = down). The last point is the head.
std::vector<Point> WormPath(double x, double y, const std::vector<double>& headings);
// Headings that wave around `base`: base + swing * sin(i * rate) for `steps` steps.
std::vector<double> Wave(int steps, double base, double swing, double rate, double phase = 0);
// The worm along a path, tail first: a shaded, ringed body of `radius`
// tapering towards the tail, red tips along its sides, and a head with eyes
// (crossed out when `dazed`, for a worm that has just hit a wall).
void DrawWorm(Picture& pic, const std::vector<Point>& path, double radius, bool dazed = false);

}  // namespace datagen
