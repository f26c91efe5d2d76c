// One play frame's drawing at the longest trail, against the bare memory work
// it cannot go below: the two page copies and one byte store per trail pixel.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/collision.h"
#include "game/score.h"
#include "gfx/draw.h"
#include "gfx/screen.h"
#include "host/testing.h"
#include "platform/headless/headless.h"
#include "platform/run.h"

namespace {

constexpr int kTrailPoints = 1001;  // entries 0..1000; blobs from 1000 down to 5
constexpr int kFirstBlob = 5;

struct Point {
  int16_t x, y;
};

// One pixel of a trail blob, relative to its point.
struct BlobPixel {
  int dx, dy;
  uint8_t colour;
};

constexpr BlobPixel kBlob[13] = {
    {0, 0, game::TrailCoreColour}, {1, 0, game::TrailCoreColour},  {-1, 0, game::TrailCoreColour},
    {0, 1, game::TrailCoreColour}, {0, -1, game::TrailCoreColour}, {1, 1, game::TrailRimColour},
    {1, -1, game::TrailRimColour}, {-1, 1, game::TrailRimColour},  {-1, -1, game::TrailRimColour},
    {2, 0, game::TrailTipColour},  {-2, 0, game::TrailTipColour},  {0, 2, game::TrailTipColour},
    {0, -2, game::TrailTipColour},
};

// A machine with both pages, a play field to copy and a trail of a worm that
// has wandered the field for a thousand frames: one pixel a frame, turning
// 5 degrees now and then and away from the walls, as a player steers.
struct Scene {
  std::vector<Point> trail;

  Scene() {
    host::ResetMachine();
    platform::Configure(platform::Config{});
    platform::Start(platform::MakeHeadlessBackend());
    gfx::InitGraphics();
    gfx::AllocateDrawPage();
    gfx::AllocateBackgroundPage();
    uint8_t* background = gfx::PageMemory(gfx::BackgroundPage);
    for (int i = 0; i < gfx::kPageBytes; ++i) background[i] = static_cast<uint8_t>((i / 320 + i % 320) % 37 + 60);
    gfx::DrawRect(0, 15, 319, 199, 40, gfx::BackgroundPage);

    double x = 160, y = 100;
    int heading = 0, turn = 0;
    uint32_t seed = 12345;
    trail.resize(kTrailPoints);
    for (int i = kTrailPoints - 1; i >= 0; --i) {  // entry 1000 is the oldest
      seed = seed * 1103515245u + 12345u;
      if ((seed >> 16) % 40 == 0) turn = static_cast<int>((seed >> 8) % 3) - 1;
      if (x < 30 || x > 290 || y < 40 || y > 180) turn = 1;
      heading = (heading + 5 * turn + 360) % 360;
      x += std::cos(heading * M_PI / 180);
      y += std::sin(heading * M_PI / 180);
      trail[i] = {static_cast<int16_t>(std::lround(x)), static_cast<int16_t>(std::lround(y))};
    }
    game::ScoreDigits[0] = 7, game::ScoreDigits[1] = 4, game::ScoreDigits[3] = 2;
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// The drawing of one frame as the play loop does it.
void BM_PlayFrameDrawing(benchmark::State& state) {
  const Scene& scene = TheScene();
  for (auto _ : state) {
    gfx::CopyPage(gfx::BackgroundPage, gfx::DrawPage);
    for (int i = kTrailPoints - 1; i >= kFirstBlob; --i) {
      const Point p = scene.trail[i];
      for (const BlobPixel& b : kBlob) {
        gfx::PutPixel(static_cast<int16_t>(p.x + b.dx), static_cast<int16_t>(p.y + b.dy), b.colour, gfx::DrawPage);
      }
    }
    gfx::FillDisc(scene.trail[0].x, scene.trail[0].y, 2, game::HeadColour, gfx::DrawPage);
    for (int i = 1; i <= 3; ++i) gfx::FillDisc(scene.trail[i].x, scene.trail[i].y, 2, game::NeckColour, gfx::DrawPage);
    game::DrawScore();
    gfx::CopyPage(gfx::DrawPage, gfx::VgaScreen);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlayFrameDrawing);

// The floor: two 64000-byte copies and a byte store at each blob pixel, with
// the row offsets of the points worked out beforehand and no checks at all.
void BM_PlayFrameFloor(benchmark::State& state) {
  const Scene& scene = TheScene();
  std::vector<int32_t> points;
  for (int i = kTrailPoints - 1; i >= kFirstBlob; --i) points.push_back(scene.trail[i].y * 320 + scene.trail[i].x);
  int32_t delta[13];
  for (int k = 0; k < 13; ++k) delta[k] = kBlob[k].dy * 320 + kBlob[k].dx;
  uint8_t* background = gfx::PageMemory(gfx::BackgroundPage);
  uint8_t* draw = gfx::PageMemory(gfx::DrawPage);
  uint8_t* shown = gfx::PageMemory(gfx::VgaScreen);
  for (auto _ : state) {
    std::memcpy(draw, background, gfx::kPageBytes);
    benchmark::ClobberMemory();
    for (const int32_t base : points) {
      for (int k = 0; k < 13; ++k) draw[base + delta[k]] = kBlob[k].colour;
    }
    benchmark::ClobberMemory();
    std::memcpy(shown, draw, gfx::kPageBytes);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlayFrameFloor);

}  // namespace
