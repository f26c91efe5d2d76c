// random.h — the program's own pseudo-random numbers.
//
// Usage: Randomize() seeds from the host's time of day (at the start of every
// game); Random(n) gives a uniform integer 0..n-1. The generator is written out in
// random.cpp so that a recording replays the same numbers on every machine.
#pragma once

#include <cstdint>

namespace game {

void Randomize();
void SeedRandom(uint32_t seed);
uint16_t Random(uint16_t bound);

}  // namespace game
