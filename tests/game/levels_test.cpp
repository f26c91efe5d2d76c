// The level intros, start positions, wall layouts and the level-5 ceiling.
#include "game/levels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "game/motion.h"
#include "game/play.h"
#include "game/state.h"
#include "gfx/draw.h"
#include "gfx/screen.h"
#include "gfx/text.h"
#include "host/host.h"
#include "keyboard/keyboard.h"
#include "support/harness.h"

namespace game {
namespace {

// Reads the byte at 320 * y + x without any clipping, so callers must keep x in 0..319 and y in
// 0..199.
uint8_t At(gfx::PageHandle page, int x, int y) { return gfx::PageMemory(page)[320 * y + x]; }

// Sets up level n with Enter already held, so the intro passes at once.
void SetUpWithEnterHeld(uint8_t level) {
  support::FreshMachine();
  gfx::GetRomFonts();
  keyboard::ClearKeyTable();
  // Marking the key by hand replaces a key press, as this helper installs no keyboard handler;
  // otherwise SetUpLevel would go on waiting for Enter.
  keyboard::KeyTable[keyboard::kScanEnter] = 1;
  LevelNumber = level;
  StartLength = 40;
  LevelChange = true;
  SetUpLevel();
  keyboard::ClearKeyTable();
}

// SetUpLevel must put the start point both in trail entry 0, which the probes use, and in HeadX
// and HeadY, take the length from StartLength (40), clear LevelChange and move LevelNumber on by
// one.
TEST(SetUpLevel, StartPositionHeadingLengthAndCode) {
  struct Row {
    uint8_t level;
    int16_t code, x, y, heading;
  };
  const Row rows[] = {{1, 3071, 30, 180, 0}, {2, 6482, 30, 30, 0},    {3, 2907, 120, 120, 270},
                      {4, 5163, 30, 170, 0}, {5, 7340, 20, 180, 270}, {6, 4819, 20, 90, 0},
                      {7, 1596, 20, 30, 0},  {8, 6025, 20, 100, 0},   {9, 8253, 20, 20, 0}};
  for (const Row& row : rows) {
    TrailX[1] = 77;
    SetUpWithEnterHeld(row.level);
    EXPECT_EQ(LevelCodes[row.level - 1], row.code);
    EXPECT_EQ(TrailX[0], row.x) << int(row.level);
    EXPECT_EQ(TrailY[0], row.y) << int(row.level);
    EXPECT_EQ(HeadX, row.x);
    EXPECT_EQ(HeadY, row.y);
    EXPECT_EQ(Heading, row.heading);
    EXPECT_EQ(WormLength, 40);
    EXPECT_EQ(TrailX[1], 77);  // the trail is not cleared
    EXPECT_EQ(LevelNumber, row.level + 1);
    EXPECT_FALSE(LevelChange);
  }
}

// Level 10 sets only trail entry 0, to (100, 100), while the precise head position, heading and
// length carry over. The length stays 10 although the helper sets StartLength to 40.
TEST(SetUpLevel, EmptyLevelKeepsTheWormAndDrawsNoWalls) {
  HeadX = 55.5;
  HeadY = 66.0;
  Heading = 135;
  WormLength = 10;
  SetUpWithEnterHeld(10);
  EXPECT_EQ(TrailX[0], 100);  // drawn there in the level's first frame
  EXPECT_EQ(TrailY[0], 100);
  EXPECT_EQ(HeadX, 55.5);
  EXPECT_EQ(HeadY, 66.0);
  EXPECT_EQ(Heading, 135);
  EXPECT_EQ(WormLength, 10);
  EXPECT_EQ(LevelNumber, 11);
  const uint8_t* page = gfx::PageMemory(gfx::DrawPage);
  for (int i = 0; i < gfx::kPageBytes; ++i) ASSERT_EQ(page[i], 0) << i;
}

// The intro as shown, taken with a shot while the level waits for Enter.
struct Intro {
  support::IndexedImage image;
  uint64_t leftAtTick = 0;
};

// Runs SetUpLevel against scripted keys: 3 ticks pass, the given keys are played, the screen is
// shot and Enter goes down 2 ticks later. The given keys must not contain Enter, or the intro
// would be left before the shot is taken.
Intro ShowIntro(uint8_t level, const std::string& keysBeforeEnter) {
  support::TempDir dir;
  const std::string shot = (dir.path / "intro.png").string();
  support::FreshMachine("wait 3\n" + keysBeforeEnter + "shot " + shot + "\nwait 2\ndown Enter\n");
  gfx::GetRomFonts();
  gfx::SetVideoMode(19);
  keyboard::ClearKeyTable();
  // Unlike SetUpWithEnterHeld, this path needs the handler: the scripted Enter press has to get
  // into the key table for the wait to end.
  keyboard::InstallKeyHandler();
  LevelNumber = level;
  // Display memory beyond the visible 64000 bytes must be cleared as well.
  std::memset(host::DisplayMemory(), 7, host::kDisplayMemorySize);
  SetUpLevel();
  Intro intro;
  intro.leftAtTick = host::Tick();
  keyboard::RestoreKeyHandler();
  // The memory was filled with 7 beforehand, so a zero byte proves it was cleared; the loop stops
  // at the first failure to keep the report short.
  for (size_t i = 0; i < host::kDisplayMemorySize; ++i) {
    EXPECT_EQ(host::DisplayMemory()[i], 0) << "display byte " << i << " not cleared";
    if (host::DisplayMemory()[i] != 0) break;
  }
  auto image = support::ReadIndexedPng(shot);
  EXPECT_TRUE(image.has_value());
  if (image) intro.image = *image;
  return intro;
}

// Which pixels of a box hold a colour in lo..hi, and whether any outside it do.
struct Coverage {
  int inside = 0, outside = 0;
};
Coverage CountColours(const support::IndexedImage& image, int x0, int y0, int x1, int y1, int lo, int hi) {
  Coverage c;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int v = image.At(x, y);
      if (v < lo || v > hi) continue;
      (x >= x0 && x <= x1 && y >= y0 && y <= y1 ? c.inside : c.outside)++;
    }
  }
  return c;
}

TEST(SetUpLevel, IntroShowsLabelsNumberAndCodeAtTheirPlaces) {
  const Intro intro = ShowIntro(3, "");
  const auto& image = intro.image;
  ASSERT_EQ(image.width, 320);
  // "Kentta:" and "Salasana:" in the 8x16 font, rows shaded 50 down to 32.
  const Coverage labels = CountColours(image, 10, 20, 10 + 9 * 8 - 1, 55, 32, 50);
  EXPECT_GT(labels.inside, 100);
  EXPECT_EQ(labels.outside, 0);
  // "3" at (100, 25) and "2907" at (100, 45), 8x8 in colour 11; nothing else.
  EXPECT_GT(CountColours(image, 100, 25, 107, 32, 11, 11).inside, 5);
  EXPECT_GT(CountColours(image, 100, 45, 131, 52, 11, 11).inside, 20);
  for (int digit = 0; digit < 4; ++digit) {
    EXPECT_GT(CountColours(image, 100 + 8 * digit, 45, 107 + 8 * digit, 52, 11, 11).inside, 5) << digit;
  }
  const Coverage values = CountColours(image, 100, 25, 131, 52, 11, 11);
  EXPECT_EQ(values.outside, 0);
  EXPECT_EQ(CountColours(image, 108, 25, 131, 32, 11, 11).inside, 0);  // a single digit
  // Every non-zero pixel must belong to the labels or the values, so the two counts have to add up
  // to the total.
  EXPECT_EQ(CountColours(image, 0, 0, 319, 199, 1, 255).inside, labels.inside + values.inside);
}

TEST(SetUpLevel, EmptyLevelIntroHasOnlyTheLabels) {
  const Intro intro = ShowIntro(10, "");
  EXPECT_EQ(CountColours(intro.image, 0, 0, 319, 199, 11, 11).inside, 0);
  EXPECT_GT(CountColours(intro.image, 10, 20, 81, 55, 32, 50).inside, 100);
}

TEST(SetUpLevel, OnlyEnterLeavesTheIntro) {
  // Esc, Space and a letter are pressed first; the wait ends at the tick of
  // the Enter press (3 + 3 + 1 + 1 + 2 + 2 ticks after the start).
  const Intro intro = ShowIntro(1, "hold Esc 3\npress Space\npress a\nwait 2\n");
  // In the sum of 12 the first 3 and the last 2 come from ShowIntro's own script, the rest from
  // the keys given here: 3 for Esc, 1 each for Space and a, 2 for the wait.
  EXPECT_EQ(intro.leftAtTick, 12u);
  EXPECT_EQ(LevelNumber, 2);
}

// ---- walls ----

struct Pixel {
  int x, y;
  uint8_t colour;
};

// Draws one level's walls on a fresh machine and checks sample pixels. The entries with colour 0
// guard the ends and edges: many sit just past a wall and fail if it grows by a pixel. The fonts
// are fetched because level 5 also draws a text banner.
void ExpectWalls(uint8_t level, std::initializer_list<Pixel> pixels) {
  support::FreshMachine();
  gfx::GetRomFonts();
  DrawLevelWalls(level);
  for (const Pixel& p : pixels) {
    EXPECT_EQ(At(gfx::DrawPage, p.x, p.y), p.colour) << "level " << int(level) << " at (" << p.x << ", " << p.y << ")";
  }
}

TEST(DrawLevelWalls, BorderFourColumnsThickBelowTheBand) {
  // The shade runs from 40 at the outside to 43 on the inside, so columns 0 to 3 mirror columns
  // 319 to 316, and rows 11 to 14 mirror rows 199 to 196.
  ExpectWalls(1, {{0, 100, 40},
                  {1, 100, 41},
                  {2, 100, 42},
                  {3, 100, 43},
                  {4, 100, 0},
                  {319, 100, 40},
                  {316, 100, 43},
                  {315, 100, 0},
                  {100, 10, 0},
                  {100, 11, 40},
                  {100, 14, 43},
                  {100, 15, 0},
                  {100, 195, 0},
                  {100, 196, 43},
                  {319, 199, 40},
                  {0, 42, 40},
                  {319, 42, 40}});  // no gates
}

TEST(DrawLevelWalls, SideGatesCutFifteenRowsIntoBothWalls) {
  for (uint8_t level : {4, 7}) {
    // Rows 34 and 50 must still be wall: they bound the gate, which is rows 35 to 49, or 49 - 35 +
    // 1 = 15 rows.
    ExpectWalls(level, {{0, 34, 40}, {0, 50, 40}, {319, 34, 40}, {319, 50, 40}, {316, 34, 43}});
    for (int y = 35; y <= 49; ++y) {
      for (int x : {0, 1, 2, 3, 4, 315, 316, 317, 318, 319}) {
        EXPECT_EQ(At(gfx::DrawPage, x, y), 0) << "level " << int(level) << " (" << x << ", " << y << ")";
      }
    }
  }
}

TEST(DrawLevelWalls, BarsOfLevelsTwoToFive) {
  // A bar is shaded across its thickness, 43 at the edges and 41 in the middle. This one fills
  // rows 101 to 106 and columns 50 to 281.
  ExpectWalls(2, {{50, 101, 43},
                  {100, 102, 42},
                  {100, 103, 41},
                  {100, 104, 41},
                  {281, 106, 43},
                  {49, 103, 0},
                  {282, 103, 0},
                  {100, 100, 0},
                  {100, 107, 0}});
  ExpectWalls(3, {{60, 40, 43},
                  {62, 100, 41},
                  {64, 160, 43},
                  {60, 39, 0},
                  {60, 161, 0},
                  {65, 100, 0},
                  {250, 40, 43},
                  {252, 160, 41},
                  {254, 100, 43},
                  {249, 100, 0}});
  // The side bars touch the border at columns 4 and 315 but stop short of the upright bar at 160:
  // the left one ends at 130 and the right one begins at 190.
  ExpectWalls(4, {{4, 50, 43},
                  {130, 52, 41},
                  {131, 52, 0},
                  {160, 50, 43},
                  {162, 174, 41},
                  {162, 175, 0},
                  {165, 100, 0},
                  {189, 52, 0},
                  {190, 52, 41},
                  {315, 54, 43}});
  // The bar lies on rows 50 to 54 and reaches both borders. LowerCeiling's first line lands on row
  // 54 in the same shade, 43, and the later ones go on down from there.
  ExpectWalls(5, {{4, 50, 43}, {4, 52, 41}, {315, 54, 43}, {100, 49, 0}, {100, 55, 0}});
}

TEST(DrawLevelWalls, LevelFiveBannerBeginsAtColumn74) {
  support::FreshMachine();
  gfx::GetRomFonts();
  DrawLevelWalls(5);
  // Despite its name, before counts hits anywhere in the top 50 rows outside the box, so above and
  // below the banner as well as left of column 74.
  int inside = 0, before = 0;
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint8_t v = At(gfx::DrawPage, x, y);
      if (v < 118 || v > 124) continue;
      (x >= 74 && y >= 20 && y <= 35 ? inside : before)++;
    }
  }
  EXPECT_GT(inside, 200);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(At(gfx::DrawPage, 100, 36), 0);
}

// The frame edges are shaded from 40 to 43, but not all in the same direction, so the 40 may be on
// the inner or the outer side. The inner frame's top goes from 40 at row 70 up to 43 at row 67,
// and its bottom from 40 at row 120 up to 43 at row 117.
TEST(DrawLevelWalls, LevelSixOwnBorderFramesAndBand) {
  ExpectWalls(6, {// the right wall is three columns thick and begins at 317
                  {319, 100, 40},
                  {318, 100, 42},
                  {317, 100, 43},
                  {316, 100, 0},
                  {3, 100, 43},
                  {4, 100, 0},
                  {100, 14, 43},
                  {100, 196, 43},
                  // the inner frame: its top moves outward, its bottom inward
                  {100, 70, 40},
                  {100, 69, 41},
                  {100, 68, 42},
                  {100, 67, 43},
                  {100, 66, 0},
                  {100, 120, 40},
                  {100, 119, 41},
                  {100, 118, 42},
                  {100, 117, 43},
                  {100, 116, 0},
                  {75, 100, 40},
                  {76, 100, 41},
                  {250, 100, 40},
                  {249, 100, 41},
                  // the outer frame, bottom and right moving outward
                  {45, 60, 40},
                  {48, 60, 43},
                  {280, 60, 40},
                  {283, 60, 43},
                  {100, 145, 40},
                  {100, 148, 43},
                  {100, 40, 40},
                  {100, 43, 43},
                  // the band cuts both frames in rows 85..99
                  {45, 84, 40},
                  {45, 85, 0},
                  {283, 99, 0},
                  {283, 100, 43},
                  {75, 90, 0},
                  {250, 90, 0}});
}

TEST(DrawLevelWalls, LevelSevenBarsInTheirDrawingOrder) {
  // Where two bars cross, the later one shows, so the order of drawing is part of the result.
  // Column 155 is 42 at row 15 but 43 at row 82, because the row bar is laid over it; likewise
  // column 190 is 42 at row 100 and 43 at row 121.
  ExpectWalls(7, {{4, 50, 42},
                  {130, 51, 43},
                  {130, 53, 42},
                  {131, 52, 0},
                  // columns 155..158 from 83 up to 15, then rows 83..80 drawn over them
                  {155, 15, 42},
                  {156, 15, 43},
                  {158, 70, 42},
                  {155, 14, 43},
                  {155, 82, 43},
                  {155, 80, 42},
                  {157, 84, 0},
                  {40, 81, 43},
                  {39, 81, 0},
                  // columns 40..43 drawn down over rows 80..83
                  {41, 83, 43},
                  {43, 81, 43},
                  {43, 120, 42},
                  {43, 121, 0},
                  {190, 50, 42},
                  {315, 53, 42},
                  // columns 190..193 down to 123, then rows 120..123 over them
                  {191, 100, 43},
                  {190, 100, 42},
                  {190, 121, 43},
                  {193, 123, 42},
                  {194, 121, 0},
                  // rows 120..123 first, then columns 90..93 down over them
                  {91, 120, 43},
                  {90, 195, 42},
                  {91, 195, 43},
                  {93, 150, 42},
                  {94, 150, 0}});
}

TEST(DrawLevelWalls, LevelsEightAndNine) {
  // The upright bar at columns 70 to 74 is broken between rows 90 and 110, which leaves a passage
  // of 19 rows, 91 to 109.
  ExpectWalls(8, {{70, 195, 43},
                  {72, 110, 41},
                  {70, 109, 0},
                  {72, 100, 0},
                  {72, 91, 0},
                  {72, 90, 41},
                  {74, 15, 43},
                  {75, 50, 0},
                  {162, 150, 41},
                  {162, 50, 41},
                  {242, 50, 41},
                  {244, 195, 43},
                  {245, 195, 0}});
  ExpectWalls(9, {{25, 60, 43},
                  {295, 64, 43},
                  {296, 62, 0},
                  {24, 62, 0},
                  {100, 152, 41},
                  {4, 105, 41},
                  {150, 105, 41},
                  {151, 105, 0},
                  {169, 105, 0},
                  {170, 105, 41},
                  {315, 105, 41},
                  {80, 15, 41},
                  {80, 30, 41},
                  {80, 31, 0},
                  {260, 175, 41},
                  {260, 195, 41},
                  {80, 174, 0},
                  {262, 20, 43}});
}

// ---- the ceiling of level 5 ----

// The row LowerCeiling drew on an empty BackgroundPage, or -1 for none.
int CeilingRowDrawn() {
  // Column 4 is the leftmost one a ceiling line fills, so looking there is enough. The page has to
  // be cleared before LowerCeiling runs, or an older line higher up would be found first.
  for (int y = 0; y < 200; ++y) {
    if (At(gfx::BackgroundPage, 4, y) != 0) return y;
  }
  return -1;
}

TEST(LowerCeiling, WorkedRows) {
  support::FreshMachine();
  struct Row {
    int16_t ticks, row;
    uint8_t colour;
  };
  // Up to 1050 the row is 53 + ticks / 50, so 100 gives 55. The extra line at 1051 shifts the
  // later ones down by one: 1100 gives 54 + 22 = 76 and 2950 gives 54 + 59 = 113.
  for (const Row& r : {Row{100, 55, 42}, Row{1000, 73, 42}, Row{1050, 74, 43}, Row{1051, 75, 42}, Row{1100, 76, 41},
                       Row{2900, 112, 43}, Row{2950, 113, 42}}) {
    gfx::ClearPage(gfx::BackgroundPage, 0);
    // LowerCeiling advances the count before it picks the row, so the count is set one short of
    // the one under test.
    CeilingTicks = static_cast<int16_t>(r.ticks - 1);
    LowerCeiling();
    EXPECT_EQ(CeilingTicks, r.ticks);
    EXPECT_EQ(CeilingRowDrawn(), r.row) << r.ticks;
    EXPECT_EQ(At(gfx::BackgroundPage, 4, r.row), r.colour) << r.ticks;
    EXPECT_EQ(At(gfx::BackgroundPage, 315, r.row), r.colour) << r.ticks;
    EXPECT_EQ(At(gfx::BackgroundPage, 3, r.row), 0);
    EXPECT_EQ(At(gfx::BackgroundPage, 316, r.row), 0);
  }
}

TEST(LowerCeiling, SixtyLinesStripedDownToRow113) {
  support::FreshMachine();
  CeilingTicks = 0;
  int lines = 0, previousRow = 53, lastTicks = 0;
  for (int n = 1; n <= 4000; ++n) {
    gfx::ClearPage(gfx::BackgroundPage, 0);
    LowerCeiling();
    const int row = CeilingRowDrawn();
    if (row < 0) continue;
    ++lines;
    lastTicks = n;
    EXPECT_EQ(row, previousRow + 1) << "at " << n;  // each line one row lower
    // Multiples of 50 up to 2950 give 59 lines and tick 1051 the sixtieth, which fills rows 54 to
    // 113.
    EXPECT_TRUE(n % 50 == 0 || n == 1051) << n;
    const uint8_t stripe[4] = {43, 42, 41, 42};
    // The stripe repeats every four rows from row 54. Row 112 would be entry (112 - 54) % 4 = 2,
    // colour 41, but is expected as 43.
    EXPECT_EQ(At(gfx::BackgroundPage, 100, row), row == 112 ? 43 : stripe[(row - 54) % 4]) << row;
    previousRow = row;
  }
  EXPECT_EQ(lines, 60);
  EXPECT_EQ(previousRow, 113);
  EXPECT_EQ(lastTicks, 2950);
}

TEST(LowerCeiling, CountWrapsPast32767WithoutDrawing) {
  support::FreshMachine();
  CeilingTicks = 32767;
  LowerCeiling();
  EXPECT_EQ(CeilingTicks, -32768);
  EXPECT_EQ(CeilingRowDrawn(), -1);
}

}  // namespace
}  // namespace game
