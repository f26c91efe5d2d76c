// Whole games in-process on the headless machine, driven by input scripts, and
// single frames driven directly.
#include "game/play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/collision.h"
#include "game/levels.h"
#include "game/motion.h"
#include "game/score.h"
#include "game/state.h"
#include "gfx/draw.h"
#include "gfx/screen.h"
#include "gfx/text.h"
#include "host/host.h"
#include "keyboard/keyboard.h"
#include "support/harness.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// A play picture of one flat colour with a palette, so that the tests see only
// what the game draws (and colour 3 makes the whole field deadly).
void WritePlayPicture(const fs::path& dir, uint8_t colour) {
  std::string file(128, '\0');
  for (int left = 64000; left > 0; left -= 63) {
    file += static_cast<char>(0xC0 | (left > 63 ? 63 : left));
    file += static_cast<char>(colour);
  }
  for (int i = 0; i < 768; ++i) file += static_cast<char>((i * 7) & 0xFF);
  std::ofstream(dir / "zazid2.pcx", std::ios::binary) << file;
}

struct Settings {
  uint8_t level = 1;
  int16_t startLength = 10;
  bool collect = false;
  bool retrace = true;  // one frame per refresh, so script ticks name frames
  uint8_t picture = 0;
  bool firstGame = true;  // the trail as at program start: all (0, 0)
};

void Prepare(const Settings& s, const std::string& script, const fs::path& dir) {
  WritePlayPicture(dir, s.picture);
  support::FreshMachine(script, dir.string());
  gfx::GetRomFonts();
  LevelNumber = s.level;
  StartLength = s.startLength;
  CollectMode = s.collect;
  RetraceSync = s.retrace;
  Crashed = false;
  CeilingTicks = 0;
  PlayFrames = 0;
  if (s.firstGame) {
    for (int i = 0; i <= 1000; ++i) TrailX[i] = TrailY[i] = 0;
  }
}

struct Outcome {
  int exitCode = -1;
  uint32_t frames = 0;
};

Outcome Play(const Settings& s, const std::string& script, const fs::path& dir) {
  Prepare(s, script, dir);
  Outcome o;
  o.exitCode = support::ExitCodeOf(PlayGame);
  o.frames = PlayFrames;
  return o;
}

uint32_t ScoreCount() {
  uint32_t n = 0;
  for (int d = 9; d >= 0; --d) n = n * 10 + ScoreDigits[d];
  return n;
}

// Scripts in frames. Enter leaves the first intro at tick 2; with RetraceSync
// on, frame k of that level then runs in tick 2 + k, and keys held at that
// tick are seen by the frame's steering.
constexpr int kEnterTick = 2;

class Script {
 public:
  Script() : text_("wait 2\npress Enter\n"), now_(kEnterTick + 1) {}
  // Moves on to the tick in which frame k runs.
  Script& AtFrame(long k) {
    const long tick = kEnterTick + k;
    EXPECT_GE(tick, now_) << "script goes back in time";
    if (tick > now_) text_ += "wait " + std::to_string(tick - now_) + "\n";
    now_ = std::max(now_, tick);
    return *this;
  }
  // The key is held for the steering of `frames` frames from frame k on.
  Script& Hold(long k, const char* key, long frames) {
    AtFrame(k);
    text_ += std::string("hold ") + key + " " + std::to_string(frames) + "\n";
    now_ += frames;
    return *this;
  }
  // What the screen shows while frame k + 1 waits for its retrace: frame k.
  Script& ShotOfFrame(long k, const fs::path& file) {
    AtFrame(k + 1);
    return Line("shot " + file.string());
  }
  Script& Line(const std::string& line) {
    text_ += line + "\n";
    return *this;
  }
  Script& Wait(long ticks) {
    now_ += ticks;
    return Line("wait " + std::to_string(ticks));
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  long now_;
};

support::IndexedImage Shot(const fs::path& file) {
  auto image = support::ReadIndexedPng(file);
  EXPECT_TRUE(image.has_value()) << file;
  return image.value_or(support::IndexedImage{320, 200, std::vector<uint8_t>(64000), {}});
}

struct Box {
  int count = 0, x0 = 9999, y0 = 9999, x1 = -1, y1 = -1;
  double cx = 0, cy = 0;
};

// Where pixels of one colour lie, from row `fromRow` down.
Box Find(const support::IndexedImage& image, uint8_t colour, int fromRow = 15) {
  Box b;
  for (int y = fromRow; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (image.At(x, y) != colour) continue;
      ++b.count;
      b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
      b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
      b.cx += x, b.cy += y;
    }
  }
  if (b.count) b.cx /= b.count, b.cy /= b.count;
  return b;
}

// The end of play as it is on return, whatever ended the game.
void ExpectEndOfPlay(uint16_t lengthAtEnd) {
  EXPECT_EQ(host::GetKeyVector(), nullptr) << "key handler left installed";
  EXPECT_EQ(host::VideoMode(), 19);
  EXPECT_EQ(CeilingTicks, 0);
  for (int i = 0; i < gfx::kPageBytes; ++i) ASSERT_EQ(host::DisplayMemory()[i], 0) << i;
  for (int c = 1; c < 256; ++c) {
    uint8_t r, g, b;
    host::GetDacEntry(static_cast<uint8_t>(c), r, g, b);
    ASSERT_EQ(r | g | b, 0) << "colour " << c << " not faded out";
  }
  for (int i = 0; i <= lengthAtEnd; ++i) {
    ASSERT_EQ(TrailX[i], 319) << i;
    ASSERT_EQ(TrailY[i], 199) << i;
  }
}

// The pixels of the crash effect on the shown screen: 51 of colour 4 and 51 of
// colour 12 (a few land on each other), all in the 20 x 20 square whose top
// left is the head - (10, 10).
void ExpectCrashEffectAround(const support::IndexedImage& image, int x, int y) {
  for (uint8_t colour : {4, 12}) {
    const Box b = Find(image, colour, /*fromRow=*/6);  // the score label is above row 6
    EXPECT_GE(b.count, 30) << int(colour);
    EXPECT_GE(b.x0, x - 10) << int(colour);
    EXPECT_LE(b.x1, x + 9) << int(colour);
    EXPECT_GE(b.y0, y - 10) << int(colour);
    EXPECT_LE(b.y1, y + 9) << int(colour);
  }
}

TEST(PlayGame, StraightRunCrashesInTheFrameTheProbesPredict) {
  // The probe three pixels ahead reaches a wall whose first column (or row) is
  // w in the frame that begins with the head at w - 3; that frame is still
  // counted.
  struct Case {
    uint8_t level;
    uint32_t frames;  // the crash frame, counted from the level's first
  };
  for (const Case& c : {Case{1, 313 - 30 + 1},     // from x 30 to the border at 316
                        Case{6, 314 - 20 + 1}}) {  // level 6's right wall begins at 317
    support::TempDir dir;
    const Outcome o = Play({.level = c.level}, Script().Text(), dir.path);
    EXPECT_EQ(o.exitCode, -1);
    EXPECT_TRUE(Crashed) << int(c.level);
    EXPECT_EQ(o.frames, c.frames) << int(c.level);
    EXPECT_EQ(ScoreCount(), c.frames);
    EXPECT_EQ(LevelNumber, c.level + 1);
    EXPECT_EQ(WormLength, 10 + c.frames / 3);
    ExpectEndOfPlay(WormLength);
  }
}

TEST(PlayGame, CrashFrameIsDrawnShownAndMoved) {
  // Level 3 starts at (120, 120) heading up; the border's lowest row is 14, so
  // frame 104 begins at y 17 and finds it. The shot during the crash effect
  // shows that frame's head at y 17 and the effect around y 16, where its
  // step took the head.
  support::TempDir dir;
  const fs::path shot = dir.path / "crash.png";
  const Outcome o = Play({.level = 3}, Script().AtFrame(180).Line("shot " + shot.string()).Text(), dir.path);
  EXPECT_TRUE(Crashed);
  EXPECT_EQ(o.frames, 104u);
  const support::IndexedImage image = Shot(shot);
  const Box head = Find(image, HeadColour, 0);
  EXPECT_GE(head.x0, 118);
  EXPECT_LE(head.x1, 122);
  EXPECT_GE(head.y0, 15);
  EXPECT_LE(head.y1, 19);
  ExpectCrashEffectAround(image, 120, 16);
}

TEST(PlayGame, FirstFrameOfALevelNeverCollides) {
  // The whole picture deadly: the first frame reads the screen blanked after
  // the intro, the second reads the first as shown and crashes.
  for (uint8_t level : {1, 9}) {
    support::TempDir dir;
    const Outcome o = Play({.level = level, .picture = 3}, Script().Text(), dir.path);
    EXPECT_TRUE(Crashed);
    EXPECT_EQ(o.frames, 2u) << int(level);
  }
}

TEST(PlayGame, EscDuringTheIntroIsNotLookedAt) {
  // Esc goes down before the intro is left and stays down: the game plays the
  // level's first frame, ends at its end, and shows the crash effect as after
  // a crash, around the head moved to (31, 180).
  support::TempDir dir;
  const fs::path shot = dir.path / "effect.png";
  const std::string script = "wait 2\ndown Esc\nwait 5\npress Enter\nwait 80\nshot " + shot.string() + "\n";
  const Outcome o = Play({.level = 1}, script, dir.path);
  EXPECT_EQ(o.exitCode, -1);
  EXPECT_FALSE(Crashed);
  EXPECT_EQ(o.frames, 1u);
  EXPECT_EQ(ScoreCount(), 1u);
  EXPECT_EQ(LevelNumber, 2);
  ExpectCrashEffectAround(Shot(shot), 31, 180);
  ExpectEndOfPlay(WormLength);
}

TEST(PlayGame, LevelFiveCeilingComesDownOnTime) {
  // Row 55 is drawn at the end of frame 46 and shown from frame 47 on; row 56
  // follows at frame 96. The worm heads up from (20, 180) and meets row 56
  // with its probe in frame 122 (one frame earlier than without it).
  support::TempDir dir;
  const fs::path before = dir.path / "46.png", after = dir.path / "47.png";
  const Outcome o = Play({.level = 5}, Script().ShotOfFrame(46, before).ShotOfFrame(47, after).Text(), dir.path);
  EXPECT_TRUE(Crashed);
  EXPECT_EQ(o.frames, 122u);
  const support::IndexedImage frame46 = Shot(before), frame47 = Shot(after);
  for (int x : {4, 100, 315}) {
    EXPECT_EQ(frame46.At(x, 55), 0) << x;
    EXPECT_EQ(frame47.At(x, 55), 42) << x;
    EXPECT_EQ(frame47.At(x, 56), 0) << x;
  }
  EXPECT_EQ(frame47.At(3, 55), 43);  // the border, not the ceiling
  EXPECT_EQ(CeilingTicks, 0);        // reset at the end of every game
}

TEST(PlayGame, StaleTrailBlobsOfTheFirstAndLaterGames) {
  support::TempDir dir;
  // First game of a run: trail points 15 and up are still (0, 0) in frame 15
  // and drawn as a blob in the top-left corner; in frame 16 they lie beyond
  // WormLength (15). The rim pixel left of column 0 lands at the end of row 0.
  const fs::path f15 = dir.path / "15.png", f16 = dir.path / "16.png";
  Play({.level = 1}, Script().ShotOfFrame(15, f15).ShotOfFrame(16, f16).Line("down Esc").Text(), dir.path);
  const support::IndexedImage a = Shot(f15), b = Shot(f16);
  EXPECT_EQ(a.At(0, 0), TrailCoreColour);
  EXPECT_EQ(a.At(1, 0), TrailCoreColour);
  EXPECT_EQ(a.At(2, 0), TrailTipColour);
  EXPECT_EQ(a.At(0, 2), TrailTipColour);
  EXPECT_EQ(a.At(1, 1), TrailRimColour);
  EXPECT_EQ(a.At(319, 0), TrailRimColour);
  for (int x : {0, 1, 2, 319}) EXPECT_EQ(b.At(x, 0), 0) << x;
  // That game ended with WormLength 15 and left (319, 199) in entries 0..15; a
  // later game draws them in the bottom-right corner.
  const fs::path later = dir.path / "later.png";
  Play({.level = 1, .firstGame = false}, Script().ShotOfFrame(4, later).Line("down Esc").Text(), dir.path);
  const support::IndexedImage c = Shot(later);
  EXPECT_EQ(c.At(319, 199), TrailCoreColour);
  EXPECT_EQ(c.At(318, 199), TrailCoreColour);
  EXPECT_EQ(c.At(317, 199), TrailTipColour);
  EXPECT_EQ(c.At(319, 197), TrailTipColour);
  EXPECT_EQ(c.At(318, 198), TrailRimColour);
  EXPECT_EQ(c.At(0, 199), TrailRimColour);  // (320, 198) is the byte of (0, 199)
}

TEST(PlayGame, SideWrapThroughTheGatesOfLevelFour) {
  // From (30, 170): up the gap between the left bar and the middle bar, then
  // right along row 41 through the right-hand gate; column 319 in frame 408
  // becomes column 1 in frame 409, and the worm goes on along the left gate.
  support::TempDir dir;
  const fs::path shot = dir.path / "wrapped.png";
  const std::string script =
      Script().Hold(104, "Left", 19).Hold(229, "Right", 18).ShotOfFrame(420, shot).AtFrame(430).Line("down Esc").Text();
  const Outcome o = Play({.level = 4}, script, dir.path);
  EXPECT_FALSE(Crashed);
  EXPECT_EQ(o.frames, 430u);
  const support::IndexedImage image = Shot(shot);
  // The head drawn where frame 419 left it, (11, 41); the neck discs cover
  // its left half.
  const Box head = Find(image, HeadColour);
  EXPECT_EQ(head.x1, 13);
  EXPECT_EQ(head.y0 + head.y1, 2 * 41);
  // Point 4 (x 7) is not drawn: its tip would be at x 5, where point 5 (x 6)
  // leaves its core.
  EXPECT_EQ(image.At(5, 41), TrailCoreColour);
  // The trail runs through both gates.
  for (int x : {0, 1, 2, 3, 4, 315, 316, 317, 318, 319}) EXPECT_NE(image.At(x, 41), 0) << x;
}

// A circuit of level 1 that survives the whole level: counter-clockwise round
// the field with a U-shaped detour down from the top edge, 1066 frames a lap,
// so the head never comes near the last 1000 points of its own trail.
Script LevelOneCircuit(uint32_t lastFrame) {
  struct Turn {
    long offset;
    const char* key;
    long frames;
  };
  const Turn lap[] = {{0, "Left", 19},   {148, "Left", 18}, {260, "Left", 18}, {379, "Right", 36},
                      {516, "Left", 18}, {648, "Left", 18}, {795, "Left", 18}};
  Script script;
  for (long start = 263;; start += 1066) {
    for (const Turn& t : lap) {
      if (start + t.offset + t.frames - 1 > static_cast<long>(lastFrame)) return script;
      script.Hold(start + t.offset, t.key, t.frames);
    }
  }
}

TEST(PlayGame, LevelCompletesWhenTheWormPassesAThousand) {
  // StartLength 10 and no collect mode: 3 x (1001 - 10) = 2973 frames. Frame
  // 2974 shows the intro of level 2; Esc is held through it, so after Enter
  // level 2's first frame is played and the game ends.
  support::TempDir dir;
  const fs::path intro = dir.path / "intro2.png";
  Script script = LevelOneCircuit(2973);
  script.AtFrame(2976).Line("shot " + intro.string()).Line("down Esc").Line("press Enter");
  const Outcome o = Play({.level = 1}, script.Text(), dir.path);
  EXPECT_FALSE(Crashed);
  EXPECT_EQ(o.frames, 2974u);
  EXPECT_EQ(LevelNumber, 3);
  EXPECT_EQ(WormLength, 10);
  const support::IndexedImage image = Shot(intro);
  // "2" at (100, 25) and "6482" at (100, 45) in colour 11, and nothing of the
  // level behind them.
  const Box number = Find(image, 11, 0);
  EXPECT_GE(number.x0, 100);
  EXPECT_LE(number.x1, 131);
  EXPECT_GE(number.y0, 25);
  EXPECT_LE(number.y1, 52);
  EXPECT_EQ(Find(image, HeadColour, 0).count, 0);
  EXPECT_EQ(image.At(3, 100) | image.At(160, 196), 0);  // no border
}

TEST(PlayGame, RetryBeyondLevelNineStartsFromThePlayDefaults) {
  // An empty level sets no start: the first frame draws the head at (100, 100),
  // the second at (31, 180), one step from the start of play's (30, 180).
  support::TempDir dir;
  const fs::path f1 = dir.path / "1.png", f2 = dir.path / "2.png";
  const Outcome o = Play({.level = 10, .startLength = 40},
                         Script().ShotOfFrame(1, f1).ShotOfFrame(2, f2).Line("down Esc").Text(), dir.path);
  EXPECT_EQ(o.frames, 3u);
  EXPECT_EQ(LevelNumber, 11);
  EXPECT_EQ(WormLength, 41);
  const Box first = Find(Shot(f1), HeadColour), second = Find(Shot(f2), HeadColour);
  EXPECT_NEAR(first.cx, 100, 0.5);
  EXPECT_NEAR(first.cy, 100, 0.5);
  EXPECT_NEAR(second.cx, 31, 0.5);
  EXPECT_NEAR(second.cy, 180, 0.5);
  EXPECT_EQ(Find(Shot(f2), 40).count + Find(Shot(f2), 43).count, 0);  // no walls
}

TEST(PlayGame, MissingPlayPictureStopsWithTheKeyboardGivenBack) {
  support::TempDir dir;
  support::FreshMachine("", dir.path.string());
  LevelNumber = 1;
  StartLength = 10;
  testing::internal::CaptureStdout();
  const int code = support::ExitCodeOf(PlayGame);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 66);
  EXPECT_NE(out.find("Can't find zazid2.pcx"), std::string::npos) << out;
  EXPECT_EQ(host::GetKeyVector(), nullptr);
  EXPECT_EQ(host::VideoMode(), 3);
}

// ---- the trail on its own ----

// Blobs wholly on the page are drawn another way than those at or past an
// edge; both must leave the bytes of the thirteen PutPixel calls of each blob
// in their order, newer blobs over older ones. Neighbouring points overlap, so
// blobs of both kinds cover each other, in either order of the trail.
TEST(DrawTrail, EveryBlobLeavesTheBytesOfItsThirteenPixelsInOrder) {
  const int16_t xs[] = {-32768, -32767, -3, -2, -1, 0, 1, 2, 3, 160, 316, 317, 318, 319, 320, 321, 32766, 32767};
  const int16_t ys[] = {-32768, -32767, -2, -1, 0, 1, 2, 3, 100, 196, 197, 198, 199, 200, 201, 32766, 32767};
  struct BlobPixel {
    int dx, dy;
    uint8_t colour;
  };
  const BlobPixel blob[13] = {
      {0, 0, TrailCoreColour},  {1, 0, TrailCoreColour}, {-1, 0, TrailCoreColour}, {0, 1, TrailCoreColour},
      {0, -1, TrailCoreColour}, {1, 1, TrailRimColour},  {1, -1, TrailRimColour},  {-1, 1, TrailRimColour},
      {-1, -1, TrailRimColour}, {2, 0, TrailTipColour},  {-2, 0, TrailTipColour},  {0, 2, TrailTipColour},
      {0, -2, TrailTipColour},
  };
  std::vector<std::pair<int16_t, int16_t>> points;  // in drawing order, oldest first
  for (int16_t y : ys)
    for (int16_t x : xs) points.emplace_back(x, y);
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "forward");
    if (reversed) std::reverse(points.begin(), points.end());
    support::FreshMachine();
    uint8_t* drawn = gfx::PageMemory(gfx::DrawPage);
    uint8_t* expected = gfx::PageMemory(gfx::BackgroundPage);
    for (int i = 0; i < gfx::kPageBytes; ++i) drawn[i] = expected[i] = static_cast<uint8_t>(i % 251);
    WormLength = static_cast<uint16_t>(4 + points.size());
    for (size_t k = 0; k < points.size(); ++k) {
      TrailX[WormLength - k] = points[k].first;
      TrailY[WormLength - k] = points[k].second;
      for (const BlobPixel& b : blob) {
        gfx::PutPixel(static_cast<int16_t>(points[k].first + b.dx), static_cast<int16_t>(points[k].second + b.dy),
                      b.colour, gfx::BackgroundPage);
      }
    }
    DrawTrail();
    const auto differ = std::mismatch(drawn, drawn + gfx::kPageBytes, expected);
    EXPECT_EQ(differ.first, drawn + gfx::kPageBytes) << "first difference at offset " << (differ.first - drawn) << ": "
                                                     << int{*differ.first} << " for " << int{*differ.second};
  }
  // Without a draw page there is nothing to draw on.
  gfx::ReleaseDrawPage();
  DrawTrail();
}

// ---- single frames, driven directly ----

// A game frame by frame: Enter is held from the start, so every intro passes
// at once, and the steering keys are set in KeyTable by the test.
void BeginFrames(const Settings& s, const fs::path& dir) {
  Prepare(s, "", dir);
  keyboard::ClearKeyTable();
  keyboard::KeyTable[keyboard::kScanEnter] = 1;
  BuildTrigTables();
  WormLength = static_cast<uint16_t>(s.startLength);
  HeadX = 30.0;
  HeadY = 180.0;
  gfx::SetVideoMode(19);
  Heading = 0;
  GrowthTick = 0;
  ResetScore();
  LevelChange = true;
}

uint8_t Shown(int x, int y) { return host::DisplayMemory()[320 * y + x]; }

int CountShown(uint8_t colour, int fromRow = 15) {
  int n = 0;
  for (int i = 320 * fromRow; i < gfx::kPageBytes; ++i) n += host::DisplayMemory()[i] == colour;
  return n;
}

TEST(PlayFrame, CollectModeRingsInTableOrder) {
  // The head is put on each ring's centre between frames; the probes of the
  // next frame read the ring as shown, the length grows by 40, and the next
  // ring of the table appears in that same frame.
  const int centres[11][2] = {{100, 150}, {260, 50},  {20, 100},  {50, 170}, {200, 60}, {280, 170},
                              {50, 50},   {260, 100}, {100, 155}, {140, 40}, {190, 170}};
  support::TempDir dir;
  BeginFrames({.level = 1, .collect = true}, dir.path);
  PickupIndex = 0;
  PlayFrame();
  for (int k = 0; k < 11; ++k) {
    const int cx = centres[k][0], cy = centres[k][1];
    ASSERT_EQ(PickupIndex, k);
    EXPECT_EQ(Shown(cx + 3, cy), PickupColour) << "ring " << k;
    EXPECT_EQ(Shown(cx, cy - 3), PickupColour) << "ring " << k;
    EXPECT_EQ(WormLength, 10 + 40 * k);
    PlaceHead(static_cast<int16_t>(cx), static_cast<int16_t>(cy));
    PlayFrame();
  }
  EXPECT_EQ(PickupIndex, 11);
  EXPECT_EQ(WormLength, 450);
  EXPECT_EQ(CountShown(PickupColour), 0);  // no twelfth ring
  PlaceHead(190, 170);
  for (int i = 0; i < 5; ++i) PlayFrame();
  EXPECT_EQ(WormLength, 450);  // and no growth of its own
  EXPECT_EQ(LevelNumber, 2);
}

TEST(PlayFrame, NoRingsAndSteadyGrowthWithoutCollectMode) {
  support::TempDir dir;
  BeginFrames({.level = 1}, dir.path);
  PickupIndex = 0;
  for (int i = 0; i < 30; ++i) PlayFrame();
  EXPECT_EQ(CountShown(PickupColour), 0);
  EXPECT_EQ(WormLength, 20);  // one point every third frame
  EXPECT_EQ(PickupIndex, 0);
}

TEST(PlayFrame, CollectModeNeverCompletesALevel) {
  support::TempDir dir;
  BeginFrames({.level = 1, .collect = true}, dir.path);
  PickupIndex = 11;
  for (int i = 0; i < 3100; ++i) PlayFrame();
  EXPECT_EQ(WormLength, 10);
  EXPECT_EQ(LevelNumber, 2);
  EXPECT_EQ(GrowthTick, 3100);
}

TEST(PlayFrame, CeilingRunsAgainAfterTheCountWraps) {
  // In collect mode level 5 never ends; past 32767 the count turns negative,
  // the loop puts it back to 54 and the ceiling table starts over.
  support::TempDir dir;
  BeginFrames({.level = 5, .collect = true}, dir.path);
  PlayFrame();
  EXPECT_EQ(CeilingTicks, 55);
  CeilingTicks = 32766;
  PlayFrame();
  PlayFrame();
  EXPECT_EQ(CeilingTicks, -32768);
  EXPECT_EQ(gfx::PageMemory(gfx::BackgroundPage)[320 * 55 + 200], 0);
  for (int i = 0; i < 46; ++i) PlayFrame();
  EXPECT_EQ(CeilingTicks, 100);
  EXPECT_EQ(gfx::PageMemory(gfx::BackgroundPage)[320 * 55 + 200], 42);
}

TEST(PlayFrame, PauseIsTenMillisecondsOrTheRetrace) {
  support::TempDir dir;
  BeginFrames({.level = 1, .retrace = false}, dir.path);
  PlayFrame();
  for (int i = 0; i < 5; ++i) {
    const uint64_t before = host::Now();
    PlayFrame();
    EXPECT_EQ(host::Now() - before, 10 * 1000 * host::kUnitsPerMicrosecond);
  }
  RetraceSync = true;
  PlayFrame();
  for (int i = 0; i < 5; ++i) {
    const uint64_t tick = host::Tick();
    PlayFrame();
    EXPECT_EQ(host::Tick(), tick + 1);
    EXPECT_EQ(host::Now() % host::kUnitsPerRefresh, 0u);  // at the start of the retrace
  }
}

TEST(PlayFrame, EmptyLevelsAfterTheNinthLetTheWormWanderSafely) {
  // Completing level 9 leads to level 10 and on: only the two labels, no
  // walls, the worm keeps its course. Off the page nothing may be read or
  // written outside the pages (the sanitizer build checks this).
  support::TempDir dir;
  BeginFrames({.level = 9}, dir.path);
  PlayFrame();
  WormLength = 1000;
  GrowthTick = 2;
  PlayFrame();
  EXPECT_TRUE(LevelChange);
  EXPECT_EQ(WormLength, 10);
  const int16_t heading = Heading;
  PlayFrame();
  EXPECT_EQ(LevelNumber, 11);
  EXPECT_EQ(Heading, heading);
  const uint8_t* background = gfx::PageMemory(gfx::BackgroundPage);
  for (int i = 320 * 15; i < gfx::kPageBytes; ++i) ASSERT_EQ(background[i], 0) << i;
  // Up and out at the top, down and out at the bottom, far out to both sides,
  // and round again: through one more completion.
  struct Leg {
    int16_t heading;
    int frames;
  };
  for (const Leg& leg : {Leg{270, 400}, Leg{90, 900}, Leg{0, 700}, Leg{180, 1500}, Leg{45, 500}}) {
    Heading = leg.heading;
    for (int i = 0; i < leg.frames; ++i) PlayFrame();
  }
  EXPECT_EQ(LevelNumber, 12);
}

}  // namespace
}  // namespace game
