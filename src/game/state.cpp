#include "game/state.h"

namespace game {

uint8_t LevelNumber;
int16_t StartLength;
bool CollectMode;
bool RetraceSync;
Screen Showing;

}  // namespace game
