/*
 * Holds the game's settings and the current screen, and treats the globals of the game modules as
 * one block that can be cleared, copied out or put back. ResetState, SaveMemory and RestoreMemory
 * walk the same variables, so a global added to one must be added to the other two and to Memory.
 * The generator's state is reached only through RandomState and SeedRandom. Page contents and
 * keyboard state are not handled here.
 */
#include "game/state.h"

#include <algorithm>

#include "game/collision.h"
#include "game/levels.h"
#include "game/menu.h"
#include "game/motion.h"
#include "game/options.h"
#include "game/play.h"
#include "game/random.h"
#include "game/score.h"

namespace game {

// Runs one ahead during play: 6 while level 5 is played. ResultsScreen takes the one off again
// after the game.
uint8_t LevelNumber;
// The worm's length at the start of a game, copied into WormLength by StartOfPlay.
int16_t StartLength;
bool CollectMode;
bool RetraceSync;
Screen Showing;

void ResetState() {
  LevelNumber = 0, StartLength = 0, CollectMode = false, RetraceSync = false;
  Showing = Screen::StartUp;
  MenuCursor = 0, OptionsCursor = 0;
  std::fill(std::begin(ConfigValues), std::end(ConfigValues), int16_t{0});
  std::fill(std::begin(ScoreDigits), std::end(ScoreDigits), uint8_t{0});
  Score = 0;
  std::fill(std::begin(SinTable), std::end(SinTable), int16_t{0});
  std::fill(std::begin(CosTable), std::end(CosTable), int16_t{0});
  HeadX = HeadY = BaseX = BaseY = 0;
  std::fill(std::begin(TrailX), std::end(TrailX), int16_t{0});
  std::fill(std::begin(TrailY), std::end(TrailY), int16_t{0});
  Heading = 0;
  PickupIndex = 0;
  CeilingTicks = 0;
  WormLength = 0, Crashed = false, LevelChange = false, GrowthTick = 0, DelayCount = 0, PlayFrames = 0;
  // SeedRandom replaces 0 with its fixed non-zero state, the same one the generator has before any
  // seeding.
  SeedRandom(0);  // the generator's state at start
}

Memory SaveMemory() {
  Memory m;
  m.levelNumber = LevelNumber, m.startLength = StartLength, m.collectMode = CollectMode, m.retraceSync = RetraceSync;
  m.showing = Showing;
  m.menuCursor = MenuCursor, m.optionsCursor = OptionsCursor;
  std::copy(std::begin(ConfigValues), std::end(ConfigValues), m.configValues);
  std::copy(std::begin(ScoreDigits), std::end(ScoreDigits), m.scoreDigits);
  m.score = Score;
  std::copy(std::begin(SinTable), std::end(SinTable), m.sinTable);
  std::copy(std::begin(CosTable), std::end(CosTable), m.cosTable);
  m.headX = HeadX, m.headY = HeadY, m.baseX = BaseX, m.baseY = BaseY;
  // The full trail is kept, not just the first WormLength points, since a growing worm picks up
  // the older ones.
  std::copy(std::begin(TrailX), std::end(TrailX), m.trailX);
  std::copy(std::begin(TrailY), std::end(TrailY), m.trailY);
  m.heading = Heading, m.pickupIndex = PickupIndex, m.ceilingTicks = CeilingTicks;
  m.wormLength = WormLength, m.crashed = Crashed, m.levelChange = LevelChange, m.growthTick = GrowthTick;
  m.delayCount = DelayCount, m.playFrames = PlayFrames;
  m.random = RandomState();
  return m;
}

void RestoreMemory(const Memory& m) {
  LevelNumber = m.levelNumber, StartLength = m.startLength, CollectMode = m.collectMode, RetraceSync = m.retraceSync;
  Showing = m.showing;
  MenuCursor = m.menuCursor, OptionsCursor = m.optionsCursor;
  std::copy(std::begin(m.configValues), std::end(m.configValues), ConfigValues);
  std::copy(std::begin(m.scoreDigits), std::end(m.scoreDigits), ScoreDigits);
  Score = m.score;
  std::copy(std::begin(m.sinTable), std::end(m.sinTable), SinTable);
  std::copy(std::begin(m.cosTable), std::end(m.cosTable), CosTable);
  // The fractions matter: a step at heading 5 from x 30 gives 30.99609375, while the trail holds
  // 31. Rebuilding the position from the trail would shift later steps.
  HeadX = m.headX, HeadY = m.headY, BaseX = m.baseX, BaseY = m.baseY;
  std::copy(std::begin(m.trailX), std::end(m.trailX), TrailX);
  std::copy(std::begin(m.trailY), std::end(m.trailY), TrailY);
  Heading = m.heading, PickupIndex = m.pickupIndex, CeilingTicks = m.ceilingTicks;
  WormLength = m.wormLength, Crashed = m.crashed, LevelChange = m.levelChange, GrowthTick = m.growthTick;
  DelayCount = m.delayCount, PlayFrames = m.playFrames;
  // A saved state is never 0, so it goes in unchanged and the random numbers continue where they
  // stopped.
  SeedRandom(m.random);
}

}  // namespace game
