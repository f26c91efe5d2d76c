// The worm's step, heading, side wrap and trail.
#include "game/motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/play.h"
#include "keyboard/keyboard.h"

namespace game {
namespace {

struct Keys {
  bool left = false, right = false;
};

void SetKeys(Keys keys) {
  keyboard::KeyTable[keyboard::kScanLeft] = keys.left ? 1 : 0;
  keyboard::KeyTable[keyboard::kScanRight] = keys.right ? 1 : 0;
}

// The motion part of one frame, in the play loop's order. Returns the heading
// the step used.
int16_t Step() {
  ShiftTrail();
  WrapHeading();
  const int16_t used = Heading;
  MoveHead();
  SteerWorm();
  return used;
}

void Start(double x, double y, int16_t heading) {
  BuildTrigTables();
  SetKeys({});
  PlaceHead(static_cast<int16_t>(x), static_cast<int16_t>(y));
  HeadX = x;
  HeadY = y;
  Heading = heading;
}

std::vector<int16_t> ColumnsOver(int frames) {
  std::vector<int16_t> columns;
  for (int i = 0; i < frames; ++i) {
    Step();
    columns.push_back(TrailX[0]);
  }
  return columns;
}

TEST(TrigTables, ReferenceValues) {
  BuildTrigTables();
  struct Row {
    int degrees, sine, cosine;
  };
  const Row rows[] = {{0, 0, 1024},  {5, 89, 1020},   {10, 178, 1008}, {30, 512, 887},   {45, 724, 724}, {85, 1020, 89},
                      {90, 1024, 0}, {180, 0, -1024}, {270, -1024, 0}, {355, -89, 1020}, {360, 0, 1024}};
  for (const Row& row : rows) {
    EXPECT_EQ(SinTable[row.degrees], row.sine) << row.degrees;
    EXPECT_EQ(CosTable[row.degrees], row.cosine) << row.degrees;
  }
  for (int i = 0; i <= 360; ++i) {
    EXPECT_EQ(SinTable[i], -SinTable[360 - i]) << i;  // the tables are symmetric to the entry
    EXPECT_EQ(CosTable[i], CosTable[360 - i]) << i;
  }
}

// The written-out tables are the sines and cosines of whole degrees times
// 1024, worked out in extended precision and rounded; none lies near enough a
// half for the precision to move it.
TEST(TrigTables, AreTheExtendedPrecisionValuesRounded) {
  BuildTrigTables();
  const long double degree = 3.141592653589793238462643383279502884L / 180.0L;
  for (int i = 0; i <= 360; ++i) {
    const long double sine = std::sin(i * degree) * 1024.0L, cosine = std::cos(i * degree) * 1024.0L;
    EXPECT_EQ(SinTable[i], std::lround(sine)) << i;
    EXPECT_EQ(CosTable[i], std::lround(cosine)) << i;
    EXPECT_GT(std::fabs(std::fabs(sine - std::trunc(sine)) - 0.5L), 1e-3L) << i;
    EXPECT_GT(std::fabs(std::fabs(cosine - std::trunc(cosine)) - 0.5L), 1e-3L) << i;
  }
}

TEST(MoveHead, AxisHeadingsStepExactlyOnePixel) {
  struct Case {
    int16_t heading;
    int dx, dy;
  };
  for (const Case& c : {Case{0, 1, 0}, Case{90, 0, 1}, Case{180, -1, 0}, Case{270, 0, -1}}) {
    Start(100, 100, c.heading);
    for (int i = 1; i <= 20; ++i) Step();
    EXPECT_EQ(HeadX, 100.0 + 20 * c.dx) << c.heading;
    EXPECT_EQ(HeadY, 100.0 + 20 * c.dy) << c.heading;
    EXPECT_EQ(TrailX[0], 100 + 20 * c.dx);
    EXPECT_EQ(TrailY[0], 100 + 20 * c.dy);
  }
}

TEST(MoveHead, PositionsStayExactMultiplesOf1024ths) {
  // 300 steps at heading 5 sum to exactly 300 x 1020/1024 and 300 x 89/1024;
  // any rounding in the running position would show in the last bits.
  Start(10, 20, 5);
  for (int i = 0; i < 300; ++i) Step();
  EXPECT_EQ(HeadX, 10.0 + 300 * 1020 / 1024.0);
  EXPECT_EQ(HeadY, 20.0 + 300 * 89 / 1024.0);
  EXPECT_EQ(TrailX[0], 309);  // 308.828125
  EXPECT_EQ(TrailY[0], 46);   // 46.07421875
}

TEST(SteerWorm, TurningThroughZeroUsesIt_TwoFramesInARow) {
  // Left from 0: the -5 becomes 360, not 355.
  Start(100, 100, 0);
  SetKeys({.left = true});
  std::vector<int16_t> used;
  for (int i = 0; i < 4; ++i) used.push_back(Step());
  EXPECT_EQ(used, (std::vector<int16_t>{0, 360, 355, 350}));
  EXPECT_EQ(HeadX, 102.0 + (1020 + 1008) / 1024.0);  // two whole pixels, then 355 and 350
  // Right from 355: the 365 becomes 0, not 5.
  Start(100, 100, 355);
  SetKeys({.right = true});
  used.clear();
  for (int i = 0; i < 4; ++i) used.push_back(Step());
  EXPECT_EQ(used, (std::vector<int16_t>{355, 360, 0, 5}));
}

TEST(SteerWorm, RightAddsLeftSubtractsBothCancel) {
  struct Case {
    Keys keys;
    int16_t after;
  };
  for (const Case& c :
       {Case{{}, 90}, Case{{.right = true}, 95}, Case{{.left = true}, 85}, Case{{.left = true, .right = true}, 90}}) {
    Heading = 90;
    SetKeys(c.keys);
    SteerWorm();
    EXPECT_EQ(Heading, c.after);
  }
  SetKeys({});
}

TEST(WrapHeading, OnlyTheTwoOutOfRangeValuesMove) {
  struct Case {
    int16_t before, after;
  };
  for (const Case& c : {Case{-5, 360}, Case{365, 0}, Case{0, 0}, Case{360, 360}, Case{355, 355}, Case{5, 5}}) {
    Heading = c.before;
    WrapHeading();
    EXPECT_EQ(Heading, c.after) << c.before;
  }
}

TEST(MoveHead, SideWrapBothWays) {
  // Right: ... 318, 319, then 1 (the step after the wrap starts from 0).
  Start(317, 42, 0);
  EXPECT_EQ(ColumnsOver(4), (std::vector<int16_t>{318, 319, 1, 2}));
  EXPECT_EQ(TrailY[0], 42);  // no vertical change, no vertical wrap
  // Left: ... 1, 0, then 318.
  Start(2, 42, 180);
  EXPECT_EQ(ColumnsOver(4), (std::vector<int16_t>{1, 0, 318, 317}));
}

TEST(MoveHead, AlmostVerticalHeadAlternatesBetweenEdgeColumns) {
  // Heading 85 steps 0.0869 in x: each wrap lands in the opposite edge column.
  Start(319, 100, 85);
  EXPECT_EQ(ColumnsOver(6), (std::vector<int16_t>{0, 319, 0, 319, 0, 319}));
  EXPECT_EQ(HeadY, 100 + 6 * 1020 / 1024.0);
}

TEST(MoveHead, TiesRoundToEven) {
  // Going right from x.5: 318.5 gives 318 and 319.5 gives 320, so 319 is never
  // reported, no wrap happens and the head goes on past the edge.
  Start(317, 60, 0);
  HeadX = 317.5;
  TrailX[0] = 318;
  EXPECT_EQ(ColumnsOver(4), (std::vector<int16_t>{318, 320, 320, 322}));
  // Going left a half rounds down to 0, and the wrap happens.
  Start(2, 60, 180);
  HeadX = 2.5;
  EXPECT_EQ(ColumnsOver(3), (std::vector<int16_t>{2, 0, 318}));
}

TEST(ShiftTrail, MovesAllThousandEntriesWhateverTheLength) {
  WormLength = 10;
  for (int i = 0; i <= 1000; ++i) {
    TrailX[i] = static_cast<int16_t>(i);
    TrailY[i] = static_cast<int16_t>(-i);
  }
  HeadX = 12.25;
  HeadY = 7.5;
  ShiftTrail();
  EXPECT_EQ(TrailX[1000], 999);
  EXPECT_EQ(TrailY[1000], -999);
  EXPECT_EQ(TrailX[1], 0);
  EXPECT_EQ(TrailX[0], 0);  // entry 0 waits for MoveHead
  EXPECT_EQ(BaseX, 12.25);
  EXPECT_EQ(BaseY, 7.5);
}

TEST(PlaceHead, SetsEntryZeroOnly) {
  for (int i = 0; i <= 1000; ++i) TrailX[i] = TrailY[i] = 5;
  PlaceHead(30, 180);
  EXPECT_EQ(HeadX, 30.0);
  EXPECT_EQ(HeadY, 180.0);
  EXPECT_EQ(TrailX[0], 30);
  EXPECT_EQ(TrailY[0], 180);
  EXPECT_EQ(TrailX[1], 5);
  EXPECT_EQ(TrailY[1000], 5);
}

}  // namespace
}  // namespace game
