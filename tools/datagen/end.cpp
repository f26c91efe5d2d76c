// loppu.pcx: the end of a game. Under a smouldering sky the worm lies dazed
// against a glowing wall, sparks flying where it struck, and "PELI OHI"
// ("GAME OVER" in the English picture) burns above it.
#include <cmath>
#include <cstdint>

#include "pictures.h"
#include "scene.h"

namespace datagen {

namespace {

constexpr int kWallX = 258, kWallTop = 92;
constexpr int kSmoke = 232, kSmokeCount = 8;
constexpr int kLava = 240, kLavaCount = 8;
constexpr int kGlow = 248, kGlowCount = 6;
constexpr int kSparkA = 11, kSparkB = 12;

void EndPalette(Picture& pic) {
  SceneRamps(pic);
  const SceneLayout& k = kScene;
  SetRampStops(pic, k.sky, k.skyCount, {{4, 0, 4}, {36, 4, 16}, {96, 16, 24}, {176, 52, 28}});
  // The letters glow like the walls of the game: white heat to deep red.
  SetRampStops(pic, k.face, 15, {{252, 252, 200}, {252, 220, 96}, {252, 160, 40}, {248, 112, 24}});
  SetRampStops(pic, k.face + 15, k.faceCount - 15, {{120, 16, 8}, {200, 40, 16}, {248, 120, 32}, {252, 216, 112}});
  SetRamp(pic, k.extrude, k.extrudeCount, {132, 28, 20}, {36, 4, 8});
  SetColour(pic, k.edge, {96, 12, 8});
  SetRampStops(pic, k.ground, k.groundCount, {{40, 12, 12}, {16, 4, 8}, {4, 0, 2}});
  SetRamp(pic, kSmoke, kSmokeCount, {20, 2, 8}, {92, 28, 28});
  SetRampStops(pic, kLava, kLavaCount, {{140, 16, 12}, {232, 64, 28}, {252, 176, 60}, {252, 240, 168}});
  SetRamp(pic, kGlow, kGlowCount, {150, 36, 26}, {252, 124, 52});
  SetColour(pic, kSparkA, {84, 236, 252});
  SetColour(pic, kSparkB, {252, 96, 64});
  SetColour(pic, 13, {20, 2, 6});
  SetColour(pic, 14, {252, 200, 120});
}

// Smoke drifting over the sky: noise thresholded into a few dithered shades.
void DrawSmoke(Picture& pic, int y1, int y2) {
  for (int y = y1; y <= y2; ++y)
    for (int x = 0; x < kWidth; ++x) {
      int n = ValueNoise(x + y / 2, y * 2, 48, 4, 0x5e0c);
      int fade = (y - y1) * 65536 / (y2 - y1 + 1);  // thicker towards the ground
      int level = static_cast<int>(static_cast<int64_t>(n - 30000) * 3 / 2 * fade / 65536);
      if (level > 2000) DitherPut(pic, x, y, level, kSmoke, kSmokeCount);
    }
}

void DrawGround(Picture& pic, int top) {
  const SceneLayout& k = kScene;
  for (int y = top; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      int level = (y - top) * 65535 / (kHeight - 1 - top) + (ValueNoise(x, y, 8, 2, 0x9a) - 32768) / 5;
      DitherPut(pic, x, y, level, k.ground, k.groundCount);
    }
}

// A wall bar standing upright, lit like the game's: bright in the middle,
// with a halo of heat on the ground and air around it.
void DrawWall(Picture& pic) {
  for (int y = kWallTop - 14; y < kHeight; ++y)
    for (int x = kWallX - 16; x <= kWallX + 26; ++x) {
      int dx = x < kWallX ? kWallX - x : (x > kWallX + 10 ? x - kWallX - 10 : 0);
      int dy = y < kWallTop ? kWallTop - y : 0;
      double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
      int level = static_cast<int>((14 - d) / 14 * 70000) - 24000;
      if (d > 0 && level > 0) {
        int glow = DitherIndex(x, y, level, kGlow, kGlowCount);
        if (glow > kGlow) Put(pic, x, y, glow);
      }
    }
  for (int y = kWallTop; y < kHeight; ++y)
    for (int x = kWallX; x <= kWallX + 10; ++x) {
      int across = std::abs(2 * (x - kWallX) - 10);  // 0 in the middle, 10 at the edges
      int level = 65535 - across * 6000 + (ValueNoise(x, y, 6, 2, 0x1a7a) - 32768) / 4;
      DitherPut(pic, x, y, level, kLava, kLavaCount);
    }
  for (int x = kWallX; x <= kWallX + 10; ++x) Put(pic, x, kWallTop, kLava + kLavaCount - 1);
}

// The crash: sparks of the two colours the game throws, in a square around
// where the head struck, with a few longer streaks.
void DrawSparks(Picture& pic, int cx, int cy) {
  Random rnd(0xc4a54);
  for (int i = 0; i < 140; ++i) {
    // One draw per statement: the order of a call's arguments is up to the compiler.
    int x = cx - 12 + rnd.Below(24);
    int y = cy - 12 + rnd.Below(24);
    Put(pic, x, y, i % 2 ? kSparkB : kSparkA);
  }
  for (int i = 0; i < 9; ++i) {
    int dx = -6 - rnd.Below(10), dy = -8 + rnd.Below(17);
    for (int s = 3; s < 6; ++s) Put(pic, cx + dx * s / 3, cy + dy * s / 3, i % 2 ? kSparkA : kSparkB);
  }
}

}  // namespace

Picture MakeEnd(Words words) {
  const bool english = words == Words::kEnglish;
  Picture pic;
  EndPalette(pic);
  DrawSky(pic, 0, 139);
  DrawStars(pic, 0, 70, 60, 0xe4d);
  DrawSmoke(pic, 40, 139);
  DrawGround(pic, 140);
  DrawWall(pic);

  LogoStyle logo;
  logo.height = 40, logo.gap = 7, logo.halfWidth = 4.5, logo.depth = 6;
  const char* over = english ? "GAME OVER" : "PELI OHI";
  double width = LogoWidth(over, logo);
  DrawLogo(pic, over, std::floor((kWidth - width) / 2), 18, logo);

  DrawSparks(pic, kWallX - 4, 156);
  DrawWorm(pic, WormPath(-4, 120, Wave(268, 14, 30, 2.2, 180)), 8, true);
  if (english)
    DrawRimmedText(pic, 108, 182, "Press any key", 16, 14, 13);
  else
    DrawRimmedText(pic, 72, 182, "Paina jotain n\x84pp\x84int\x84", 16, 14, 13);
  return pic;
}

}  // namespace datagen
