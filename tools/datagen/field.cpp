// zazid2.pcx: the play field and the options screen. Its palette carries the
// colours the game draws with during play, each with its meaning:
//   0        black: the top band, wall openings, the level intro's screen
//   3        deadly if it ever shows up in a picture: a red like the walls
//   4        pickup rings and the "score" label: aqua, seen on black and field
//   5        score digits: warm white
//   7        option values: light grey
//   11, 12   intro numbers (light cyan) and crash sparks (light red)
//   31..50   one sunset ramp for every gradient text of the play palette: the
//            intro labels (50 -> 32), option labels (40 -> 31) and hint (50 -> 40)
//   40..43   walls and the level-5 ceiling: molten red, 41 the bright core of a
//            bar (bars are 43 42 41 42 43)
//   44..49   the rest of the deadly band: crimson to pink
//   64..95   the stone of the backdrop, dark enough for every text above
//   118..124 the level-5 banner, green over yellow into red: it shares 120 with
//            the trail core and 123 with the tips, so its deadly rows look deadly
//   120, 125 trail core and rim: bright and deep green
//   123      trail tips: red, the same warning as the walls
//   143, 190 neck (lime) and head (yellow)
// The backdrop uses only 64..95, so nothing of the picture decides anything
// in play.
#include <algorithm>

#include "pictures.h"

namespace datagen {

namespace {

constexpr int kStone = 64, kStoneCount = 32;

void FieldPalette(Picture& pic) {
  const Rgb classic[16] = {{0, 0, 0},      {0, 0, 168},     {0, 168, 0},    {200, 32, 24},
                           {84, 236, 252}, {252, 248, 224}, {168, 84, 0},   {220, 220, 232},
                           {84, 84, 84},   {84, 84, 252},   {84, 252, 84},  {84, 252, 252},
                           {252, 96, 64},  {252, 84, 252},  {252, 252, 84}, {252, 252, 252}};
  for (int i = 0; i < 16; ++i) SetColour(pic, i, classic[i]);
  // The sunset ramp: 31 palest, through yellow and orange to the walls.
  SetRampStops(pic, 31, 10, {{252, 252, 216}, {252, 228, 132}, {252, 184, 60}, {248, 120, 32}});
  SetColour(pic, 40, {236, 96, 28});   // border, outermost
  SetColour(pic, 41, {252, 176, 60});  // the glowing middle of a bar
  SetColour(pic, 42, {232, 64, 28});
  SetColour(pic, 43, {196, 36, 24});  // a bar's edge, the border's inside
  SetRampStops(pic, 44, 7, {{228, 44, 56}, {232, 60, 132}, {236, 104, 212}});
  // Backdrop stone: a cold slate, deep blue in the shadows.
  SetRampStops(pic, kStone, kStoneCount, {{2, 4, 12}, {14, 18, 34}, {30, 36, 58}});
  // Worm and banner.
  SetColour(pic, 118, {212, 252, 180});
  SetColour(pic, 119, {160, 248, 116});
  SetColour(pic, 120, {184, 252, 148});  // trail core
  SetColour(pic, 121, {224, 236, 52});
  SetColour(pic, 122, {252, 172, 36});
  SetColour(pic, 123, {220, 28, 44});  // trail tips
  SetColour(pic, 124, {236, 32, 72});
  SetColour(pic, 125, {100, 244, 84});  // trail rim
  SetColour(pic, 143, {184, 240, 72});  // neck
  SetColour(pic, 190, {252, 232, 80});  // head
}

// Slabs of stone in courses of irregular height, each slab a little lighter
// or darker than its neighbours, with a dark seam and a faint lit top-left edge.
void DrawStone(Picture& pic) {
  Random rnd(0x5a5a1d2);
  int courseTop = -7;
  while (courseTop < kHeight) {
    int height = 22 + rnd.Below(12);
    int x = -rnd.Below(40);
    while (x < kWidth) {
      int width = 34 + rnd.Below(44);
      int tone = rnd.Below(9000) - 4500;
      for (int y = std::max(courseTop, 0); y < std::min(courseTop + height, kHeight); ++y) {
        for (int px = std::max(x, 0); px < std::min(x + width, kWidth); ++px) {
          int level =
              26000 + tone + (ValueNoise(px, y, 32, 4, 77) - 32768) / 3 + (ValueNoise(px, y, 4, 1, 91) - 32768) / 12;
          bool seam = y == courseTop + height - 1 || px == x + width - 1;
          bool lit = y == courseTop || px == x;
          if (seam)
            level = 4000;
          else if (lit)
            level += 9000;
          DitherPut(pic, px, y, level, kStone, kStoneCount);
        }
      }
      x += width;
    }
    courseTop += height;
  }
}

}  // namespace

Picture MakeField() {
  Picture pic;
  FieldPalette(pic);
  DrawStone(pic);
  return pic;
}

}  // namespace datagen
