// Placeholder until the play loop lands.
#include "game/play.h"

namespace game {
uint32_t PlayFrames;
}  // namespace game
