// A whole play frame (game::PlayFrame, as the play loop runs it) at the longest
// trail, to set beside BM_PlayFrameFloor of draw_bench.cpp.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "game/levels.h"
#include "game/motion.h"
#include "game/play.h"
#include "game/score.h"
#include "game/state.h"
#include "gfx/screen.h"
#include "keyboard/keyboard.h"
#include "platform/headless/headless.h"
#include "platform/run.h"
#include "platform/session/script.h"

namespace {

// The state a frame starts from: level 1 in play, a worm of 1000 points that
// has wandered the field for a thousand frames, turning now and then.
struct Start {
  int16_t trailX[1001], trailY[1001];
  double headX, headY;
  int16_t heading;
};

Start MakeStart() {
  // A script that never runs out, so ten minutes of logical time without
  // input do not end the headless run in the middle of the measurement.
  platform::Config config;
  config.script = platform::ParseScript("wait 100000000\n", "bench");
  platform::RestartHeadless(config);
  gfx::InitGraphics();
  gfx::ReleaseDrawPage();
  gfx::ReleaseBackgroundPage();
  gfx::AllocateDrawPage();
  gfx::AllocateBackgroundPage();
  gfx::SetVideoMode(19);

  // A busy play picture with level 1's walls, as the set-up leaves it.
  uint8_t* draw = gfx::PageMemory(gfx::DrawPage);
  for (int i = 0; i < gfx::kPageBytes; ++i) draw[i] = static_cast<uint8_t>((i / 320 + i % 320) % 37 + 60);
  std::memset(draw, 0, 320 * 15);
  game::DrawLevelWalls(1);
  gfx::CopyPage(gfx::DrawPage, gfx::BackgroundPage);

  game::BuildTrigTables();
  Start s{};
  double x = 160, y = 100;
  int heading = 0, turn = 0;
  uint32_t seed = 2024;
  for (int i = 1000; i >= 0; --i) {  // entry 1000 is the oldest
    seed = seed * 1664525u + 1013904223u;
    if ((seed >> 16) % 40 == 0) turn = static_cast<int>((seed >> 8) % 3) - 1;
    if (x < 30 || x > 290 || y < 40 || y > 180) turn = 1;
    heading = (heading + 5 * turn + 360) % 360;
    x += game::CosTable[heading] / game::StepScale;
    y += game::SinTable[heading] / game::StepScale;
    s.trailX[i] = static_cast<int16_t>(std::nearbyint(x));
    s.trailY[i] = static_cast<int16_t>(std::nearbyint(y));
  }
  s.headX = x, s.headY = y, s.heading = static_cast<int16_t>(heading);

  game::LevelNumber = 2;
  game::StartLength = 10;
  game::CollectMode = false;
  game::LevelChange = false;
  game::ResetScore();
  keyboard::ClearKeyTable();
  keyboard::InstallKeyHandler();
  return s;
}

// Arg 0: RetraceSync off (the 10 ms pause of logical time); 1: on (the retrace wait).
void BM_PlayFrameWhole(benchmark::State& state) {
  static const Start start = MakeStart();
  game::RetraceSync = state.range(0) != 0;
  for (auto _ : state) {
    // Back to the same trail every frame (4 KB of copies, well under 1% of a
    // frame), so the worm neither leaves the field nor shortens its trail.
    std::memcpy(game::TrailX, start.trailX, sizeof start.trailX);
    std::memcpy(game::TrailY, start.trailY, sizeof start.trailY);
    game::HeadX = start.headX, game::HeadY = start.headY, game::Heading = start.heading;
    game::WormLength = 1000;
    game::GrowthTick = 0;
    game::PlayFrame();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlayFrameWhole)->Arg(0)->Arg(1);

}  // namespace
