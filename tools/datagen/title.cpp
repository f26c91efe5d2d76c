// alku2.pcx: the title. A night sky over a glowing perspective floor, the
// chrome QUORVANE, and the worm crawling across the floor towards the right.
#include <cmath>

#include "pictures.h"
#include "scene.h"

namespace datagen {

namespace {

// First row of the floor; the sky fills the rows above it.
constexpr int kHorizon = 128;

void TitlePalette(Picture& pic) {
  SceneRamps(pic);
  const SceneLayout& k = kScene;
  SetRampStops(pic, k.sky, k.skyCount, {{0, 0, 12}, {12, 8, 48}, {52, 16, 92}, {148, 40, 120}, {236, 96, 136}});
  SetRampStops(pic, k.ground, k.groundCount, {{72, 16, 76}, {28, 8, 44}, {8, 4, 20}});
  SetRampStops(pic, k.metal, k.metalCount, {{44, 16, 68}, {112, 32, 128}, {200, 84, 200}});
  SetColour(pic, 15, {252, 252, 252});
  SetColour(pic, 14, {252, 228, 120});
  SetColour(pic, 13, {16, 8, 28});
}

// A floor of dark glass with a grid glowing brighter towards the viewer.
void DrawFloor(Picture& pic) {
  const SceneLayout& k = kScene;
  for (int y = kHorizon; y < kHeight; ++y) {
    // The level runs from 0 at the horizon to 65535 on the last row, so the ground ramp is listed
    // far to near and darkens towards the viewer.
    int level = static_cast<int>(static_cast<int64_t>(y - kHorizon) * 65535 / (kHeight - 1 - kHorizon));
    for (int x = 0; x < kWidth; ++x) DitherPut(pic, x, y, level, k.ground, k.groundCount);
  }
  // Brightens down the floor; without the min, the last 20 rows would index past the metal ramp.
  auto lineColour = [&](int y) {
    return k.metal + std::min(k.metalCount - 1, (y - kHorizon) * k.metalCount / (kHeight - kHorizon - 20));
  };
  for (int i = 1; i < 60; ++i) {
    // Dividing by i + 3 crowds the lines towards the horizon: i = 1, 2, 3 give rows 200, 185, 176.
    // Rows fall as i grows, so one below the picture is skipped, not the end of the loop.
    int y = kHorizon + 288 / (i + 3);
    if (y >= kHeight) continue;
    if (y <= kHorizon + 1) break;
    for (int x = 0; x < kWidth; ++x) Put(pic, x, y, lineColour(y));
  }
  for (int i = -14; i <= 14; ++i) {
    for (int y = kHorizon + 1; y < kHeight; ++y) {
      // Lines fan out from x = 160, nearing 44 pixels apart at the bottom. The outer ones leave
      // the picture, even to negative x, and are not clipped here.
      int x = 160 + i * 44 * (y - kHorizon) / (kHeight - kHorizon);
      Put(pic, x, y, lineColour(y));
    }
  }
  // Set directly, since lineColour would give the horizon its darkest shade.
  for (int x = 0; x < kWidth; ++x) Put(pic, x, kHorizon, k.metal + k.metalCount - 1);
}

void Glint(Picture& pic, int x, int y, int arm) {
  const SceneLayout& k = kScene;
  for (int d = -arm; d <= arm; ++d) Put(pic, x + d, y, k.glint), Put(pic, x, y + d, k.glint);
  Put(pic, x - 1, y - 1, k.stars + 3), Put(pic, x + 1, y + 1, k.stars + 3);
  Put(pic, x + 1, y - 1, k.stars + 3), Put(pic, x - 1, y + 1, k.stars + 3);
}

}  // namespace

Picture MakeTitle(Words words) {
  const bool english = words == Words::kEnglish;
  Picture pic;
  TitlePalette(pic);
  DrawSky(pic, 0, kHorizon - 1);
  DrawStars(pic, 0, kHorizon - 12, 170, 0x71713);
  DrawFloor(pic);

  LogoStyle logo;
  logo.height = 40, logo.gap = 6, logo.halfWidth = 4.5, logo.depth = 6;
  double width = LogoWidth("QUORVANE", logo);
  double left = std::floor((kWidth - width) / 2);
  DrawLogo(pic, "QUORVANE", left, 16, logo);
  Glint(pic, static_cast<int>(left) + 10, 22, 4);
  Glint(pic, static_cast<int>(left + width) - 30, 20, 3);

  // Both lines keep the centres the Finnish ones have.
  if (english)
    DrawRimmedText(pic, 120, 88, "version " QUORVANE_GAME_VERSION, 8, kScene.stars + 4, 13);
  else
    DrawRimmedText(pic, 124, 88, "versio " QUORVANE_GAME_VERSION, 8, kScene.stars + 4, 13);

  // The tail starts off the left edge, and headings stay between -37 and 31 degrees, so every step
  // moves right.
  DrawWorm(pic, WormPath(-6, 166, Wave(290, -3, 34, 1.5, 200)), 8);

  // Drawn after the worm so the prompt stays on top. At 8 pixels a letter both centre on 160: 72 +
  // 22 * 4 and 108 + 13 * 4.
  if (english)
    DrawRimmedText(pic, 108, 182, "Press any key", 16, 14, 13);
  else
    DrawRimmedText(pic, 72, 182, "Paina jotain n\x84pp\x84int\x84", 16, 14, 13);
  return pic;
}

}  // namespace datagen
