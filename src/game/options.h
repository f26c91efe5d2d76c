// options.h — the options screen: difficulty, collect mode, retrace sync.
//
// Usage: OptionsScreen() from the main menu; settings live in memory only.
#pragma once

#include <cstdint>

namespace game {

extern int16_t OptionsCursor;

void OptionsScreen();

}  // namespace game
