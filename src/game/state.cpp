#include "game/state.h"

namespace game {

Memory memory;

}  // namespace game
