// results.h — after a game and at the end of the program.
//
// Usage: ResultsScreen() after every game; QuitSequence() never returns.
#pragma once

namespace game {

void ResultsScreen();
[[noreturn]] void QuitSequence();

}  // namespace game
