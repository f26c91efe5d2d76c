// menu.pcx: the main menu. The chrome name over a dark glass panel that holds
// the five items (x 40.., y 84..163) and, when it opens, the code box
// (43..273 x 63..80); a small worm crawls along the floor below.
//
// Colours the menu draws with, and what they look like here:
//   187..191 items, ice white to a clear sky blue (188 for the items after
//            an unavailable first one)
//   241..247 the item under the cursor, in bold: gold to amber
//   192..196 the unavailable item: a dim grey, still readable on the panel
//   7        the code box: deep navy, with a gold outer border 74 and a
//            blue inner border 63
//   153..159 its prompt, cream to orange; 78 the typed digits, ice white
//   0        black, what the quit sequence dissolves the menu into
#include <cmath>

#include "pictures.h"
#include "scene.h"

namespace datagen {

namespace {

constexpr int kPanelX1 = 28, kPanelY1 = 56, kPanelX2 = 291, kPanelY2 = 171;
constexpr int kFloor = 176;

void MenuPalette(Picture& pic) {
  SceneRamps(pic);
  const SceneLayout& k = kScene;
  SetRampStops(pic, k.sky, k.skyCount, {{0, 0, 12}, {12, 8, 48}, {52, 16, 92}, {148, 40, 120}, {236, 96, 136}});
  SetRamp(pic, k.ground, k.groundCount, {2, 2, 10}, {12, 14, 34});
  SetRampStops(pic, k.metal, k.metalCount, {{28, 24, 56}, {96, 92, 140}, {212, 208, 236}});
  SetRampStops(pic, 187, 5, {{220, 236, 252}, {176, 204, 252}, {140, 176, 248}});
  SetRampStops(pic, 241, 7, {{252, 148, 24}, {252, 196, 56}, {252, 240, 136}});
  SetRamp(pic, 192, 5, {100, 100, 116}, {124, 124, 140});
  SetColour(pic, 7, {14, 18, 52});
  SetColour(pic, 63, {64, 92, 196});
  SetColour(pic, 74, {252, 204, 88});
  SetColour(pic, 78, {216, 252, 252});
  SetRampStops(pic, 153, 7, {{252, 244, 204}, {252, 208, 112}, {252, 156, 48}});
  SetColour(pic, 13, {16, 8, 28});
  SetColour(pic, 14, {104, 96, 152});
}

// The glass panel: nearly black, lit a shade from the top, with a bevelled
// steel frame.
void DrawPanel(Picture& pic, Words words) {
  const SceneLayout& k = kScene;
  for (int y = kPanelY1; y <= kPanelY2; ++y)
    for (int x = kPanelX1; x <= kPanelX2; ++x) {
      int level = 52000 - (y - kPanelY1) * 52000 / (kPanelY2 - kPanelY1) + (ValueNoise(x, y, 16, 2, 5) - 32768) / 4;
      DitherPut(pic, x, y, level, k.ground, k.groundCount / 2);
    }
  for (int i = 0; i < 3; ++i) {
    int light = k.metal + k.metalCount - 1 - i * 2, dark = k.metal + i;
    for (int x = kPanelX1 - 3 + i; x <= kPanelX2 + 3 - i; ++x) {
      Put(pic, x, kPanelY1 - 3 + i, light);
      Put(pic, x, kPanelY2 + 3 - i, dark);
    }
    for (int y = kPanelY1 - 3 + i; y <= kPanelY2 + 3 - i; ++y) {
      Put(pic, kPanelX1 - 3 + i, y, light);
      Put(pic, kPanelX2 + 3 - i, y, dark);
    }
  }
  // A faint rule between the caption and the items.
  for (int x = 40; x <= 279; ++x) Put(pic, x, 81, k.metal + 1 + (x % 2));
  if (words == Words::kEnglish)
    DrawRomText(pic, (kWidth - 9 * 8) / 2, 64, "Main Menu", 16, SolidColours(14));
  else
    DrawRomText(pic, (kWidth - 11 * 8) / 2, 64, "P\x84\x84valikko", 16, SolidColours(14));
}

// A dark floor under the panel with a few glowing lines running into the
// distance.
void DrawFloor(Picture& pic) {
  const SceneLayout& k = kScene;
  for (int y = kFloor; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      DitherPut(pic, x, y, 65535 - (y - kFloor) * 50000 / (kHeight - kFloor), k.ground, k.groundCount);
  for (int x = 0; x < kWidth; ++x) Put(pic, x, kFloor, k.metal + 5);
  for (int y : {178, 181, 186, 193})
    for (int x = 0; x < kWidth; ++x) Put(pic, x, y, k.metal + (y < 185 ? 1 : 2));
}

}  // namespace

Picture MakeMenu(Words words) {
  Picture pic;
  MenuPalette(pic);
  DrawSky(pic, 0, kFloor - 1);
  DrawStars(pic, 0, kFloor - 4, 150, 0x3e2u);
  DrawFloor(pic);

  LogoStyle logo;
  logo.height = 28, logo.gap = 5, logo.halfWidth = 3.5, logo.depth = 4;
  double width = LogoWidth("QUORVANE", logo);
  DrawLogo(pic, "QUORVANE", std::floor((kWidth - width) / 2), 9, logo);

  DrawPanel(pic, words);
  DrawWorm(pic, WormPath(16, 188, Wave(210, 0, 12, 3.0, 0)), 5);
  return pic;
}

}  // namespace datagen
