// options.h — the options screen: difficulty, collect mode, retrace sync.
//
// Usage: OptionsScreen() from the main menu; settings live in memory only.
#pragma once

#include <cstdint>

#include "game/state.h"

namespace game {

inline int16_t& OptionsCursor = memory.OptionsCursor;

void OptionsScreen();

}  // namespace game
