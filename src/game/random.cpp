#include "game/random.h"

#include "game/state.h"
#include "host/host.h"

namespace game {

namespace {

// Marsaglia's 32-bit xorshift with the shifts 13, 17, 5: period 2^32 - 1 over
// the non-zero states. Written out here (rather than taken from a library whose
// sequence may change between versions) so that a recorded game replays the
// same crash effect everywhere.
uint32_t& State = memory.RandomState;

uint32_t NextWord() {
  uint32_t x = State;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  State = x;
  return x;
}

}  // namespace

void SeedRandom(uint32_t seed) { State = seed != 0 ? seed : kZeroSeedState; }

void Randomize() {
  // The DOS time as the two registers CX:DX held it: hours and minutes above,
  // seconds and hundredths below.
  const host::TimeOfDay t = host::GetTimeOfDay();
  SeedRandom(static_cast<uint32_t>(t.hours) << 24 | static_cast<uint32_t>(t.minutes) << 16 |
             static_cast<uint32_t>(t.seconds) << 8 | t.hundredths);
}

uint16_t Random(uint16_t bound) {
  // Uniform below the bound by multiply and reject (Lemire): the high half of
  // word * bound is the result; the few low halves below 2^32 mod bound would
  // favour some results, so such words are drawn again. Random(0) gives 0.
  if (bound == 0) return 0;
  const uint32_t threshold = (0u - bound) % bound;  // 2^32 mod bound
  uint64_t product = static_cast<uint64_t>(NextWord()) * bound;
  while (static_cast<uint32_t>(product) < threshold) product = static_cast<uint64_t>(NextWord()) * bound;
  return static_cast<uint16_t>(product >> 32);
}

}  // namespace game
