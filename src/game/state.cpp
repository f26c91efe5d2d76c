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

uint8_t LevelNumber;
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
  SeedRandom(0);  // the generator's state at start
}

}  // namespace game
