#include "game/motion.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "keyboard/keyboard.h"

namespace game {

namespace {

// sin and cos of each whole degree times 1024, rounded: the tables the game
// worked out in extended precision at every start of play (the x87's long
// double). Written out, because a start of play during a restore's replay
// would otherwise take 722 long double sines and cosines, which the page has
// only in software. No entry lies near a half, so no precision moves one.
constexpr int16_t kSines[361] = {
    0,     18,    36,    54,    71,    89,    107,   125,   143,   160,   178,   195,   213,   230,   248,   265,
    282,   299,   316,   333,   350,   367,   384,   400,   416,   433,   449,   465,   481,   496,   512,   527,
    543,   558,   573,   587,   602,   616,   630,   644,   658,   672,   685,   698,   711,   724,   737,   749,
    761,   773,   784,   796,   807,   818,   828,   839,   849,   859,   868,   878,   887,   896,   904,   912,
    920,   928,   935,   943,   949,   956,   962,   968,   974,   979,   984,   989,   994,   998,   1002,  1005,
    1008,  1011,  1014,  1016,  1018,  1020,  1022,  1023,  1023,  1024,  1024,  1024,  1023,  1023,  1022,  1020,
    1018,  1016,  1014,  1011,  1008,  1005,  1002,  998,   994,   989,   984,   979,   974,   968,   962,   956,
    949,   943,   935,   928,   920,   912,   904,   896,   887,   878,   868,   859,   849,   839,   828,   818,
    807,   796,   784,   773,   761,   749,   737,   724,   711,   698,   685,   672,   658,   644,   630,   616,
    602,   587,   573,   558,   543,   527,   512,   496,   481,   465,   449,   433,   416,   400,   384,   367,
    350,   333,   316,   299,   282,   265,   248,   230,   213,   195,   178,   160,   143,   125,   107,   89,
    71,    54,    36,    18,    0,     -18,   -36,   -54,   -71,   -89,   -107,  -125,  -143,  -160,  -178,  -195,
    -213,  -230,  -248,  -265,  -282,  -299,  -316,  -333,  -350,  -367,  -384,  -400,  -416,  -433,  -449,  -465,
    -481,  -496,  -512,  -527,  -543,  -558,  -573,  -587,  -602,  -616,  -630,  -644,  -658,  -672,  -685,  -698,
    -711,  -724,  -737,  -749,  -761,  -773,  -784,  -796,  -807,  -818,  -828,  -839,  -849,  -859,  -868,  -878,
    -887,  -896,  -904,  -912,  -920,  -928,  -935,  -943,  -949,  -956,  -962,  -968,  -974,  -979,  -984,  -989,
    -994,  -998,  -1002, -1005, -1008, -1011, -1014, -1016, -1018, -1020, -1022, -1023, -1023, -1024, -1024, -1024,
    -1023, -1023, -1022, -1020, -1018, -1016, -1014, -1011, -1008, -1005, -1002, -998,  -994,  -989,  -984,  -979,
    -974,  -968,  -962,  -956,  -949,  -943,  -935,  -928,  -920,  -912,  -904,  -896,  -887,  -878,  -868,  -859,
    -849,  -839,  -828,  -818,  -807,  -796,  -784,  -773,  -761,  -749,  -737,  -724,  -711,  -698,  -685,  -672,
    -658,  -644,  -630,  -616,  -602,  -587,  -573,  -558,  -543,  -527,  -512,  -496,  -481,  -465,  -449,  -433,
    -416,  -400,  -384,  -367,  -350,  -333,  -316,  -299,  -282,  -265,  -248,  -230,  -213,  -195,  -178,  -160,
    -143,  -125,  -107,  -89,   -71,   -54,   -36,   -18,   0};
constexpr int16_t kCosines[361] = {
    1024,  1024,  1023,  1023,  1022,  1020,  1018,  1016,  1014,  1011,  1008,  1005,  1002,  998,   994,   989,
    984,   979,   974,   968,   962,   956,   949,   943,   935,   928,   920,   912,   904,   896,   887,   878,
    868,   859,   849,   839,   828,   818,   807,   796,   784,   773,   761,   749,   737,   724,   711,   698,
    685,   672,   658,   644,   630,   616,   602,   587,   573,   558,   543,   527,   512,   496,   481,   465,
    449,   433,   416,   400,   384,   367,   350,   333,   316,   299,   282,   265,   248,   230,   213,   195,
    178,   160,   143,   125,   107,   89,    71,    54,    36,    18,    0,     -18,   -36,   -54,   -71,   -89,
    -107,  -125,  -143,  -160,  -178,  -195,  -213,  -230,  -248,  -265,  -282,  -299,  -316,  -333,  -350,  -367,
    -384,  -400,  -416,  -433,  -449,  -465,  -481,  -496,  -512,  -527,  -543,  -558,  -573,  -587,  -602,  -616,
    -630,  -644,  -658,  -672,  -685,  -698,  -711,  -724,  -737,  -749,  -761,  -773,  -784,  -796,  -807,  -818,
    -828,  -839,  -849,  -859,  -868,  -878,  -887,  -896,  -904,  -912,  -920,  -928,  -935,  -943,  -949,  -956,
    -962,  -968,  -974,  -979,  -984,  -989,  -994,  -998,  -1002, -1005, -1008, -1011, -1014, -1016, -1018, -1020,
    -1022, -1023, -1023, -1024, -1024, -1024, -1023, -1023, -1022, -1020, -1018, -1016, -1014, -1011, -1008, -1005,
    -1002, -998,  -994,  -989,  -984,  -979,  -974,  -968,  -962,  -956,  -949,  -943,  -935,  -928,  -920,  -912,
    -904,  -896,  -887,  -878,  -868,  -859,  -849,  -839,  -828,  -818,  -807,  -796,  -784,  -773,  -761,  -749,
    -737,  -724,  -711,  -698,  -685,  -672,  -658,  -644,  -630,  -616,  -602,  -587,  -573,  -558,  -543,  -527,
    -512,  -496,  -481,  -465,  -449,  -433,  -416,  -400,  -384,  -367,  -350,  -333,  -316,  -299,  -282,  -265,
    -248,  -230,  -213,  -195,  -178,  -160,  -143,  -125,  -107,  -89,   -71,   -54,   -36,   -18,   0,     18,
    36,    54,    71,    89,    107,   125,   143,   160,   178,   195,   213,   230,   248,   265,   282,   299,
    316,   333,   350,   367,   384,   400,   416,   433,   449,   465,   481,   496,   512,   527,   543,   558,
    573,   587,   602,   616,   630,   644,   658,   672,   685,   698,   711,   724,   737,   749,   761,   773,
    784,   796,   807,   818,   828,   839,   849,   859,   868,   878,   887,   896,   904,   912,   920,   928,
    935,   943,   949,   956,   962,   968,   974,   979,   984,   989,   994,   998,   1002,  1005,  1008,  1011,
    1014,  1016,  1018,  1020,  1022,  1023,  1023,  1024,  1024};

// Round to nearest with ties to the even integer, as the x87's default rounding
// does: 318.5 gives 318 and 319.5 gives 320. The positions wander off the page
// on the empty levels; the conversion keeps the low 16 bits, as an unchecked
// assignment to a 16-bit integer did under DOS.
int16_t RoundEven(double value) {
  const double rounded = std::nearbyint(value);
  return static_cast<int16_t>(static_cast<long long>(rounded));
}

}  // namespace

void BuildTrigTables() {
  std::copy(std::begin(kSines), std::end(kSines), SinTable);
  std::copy(std::begin(kCosines), std::end(kCosines), CosTable);
}

void PlaceHead(int16_t x, int16_t y) {
  HeadX = x;
  HeadY = y;
  TrailX[0] = x;
  TrailY[0] = y;
}

void ShiftTrail() {
  // Every entry moves, whatever WormLength is: the points beyond the drawn
  // length are the ones a growing worm picks up again.
  for (int i = 999; i >= 0; --i) {
    TrailX[i + 1] = TrailX[i];
    TrailY[i + 1] = TrailY[i];
  }
  BaseX = HeadX;
  BaseY = HeadY;
}

void WrapHeading() {
  // Kept as it was: -5 becomes 360 and 365 becomes 0, not 355 and 5, so a
  // turn through 0 degrees uses that direction for two frames.
  if (Heading < 0) Heading = 360;
  if (Heading > 360) Heading = 0;
}

void MoveHead() {
  // The side wrap looks at the rounded position of the previous step and drops
  // its fraction; there is no wrap at the top or the bottom.
  if (TrailX[0] == 319) BaseX = 0;
  if (TrailX[0] == 0) BaseX = 319;
  HeadX = BaseX + CosTable[Heading] / StepScale;
  HeadY = BaseY + SinTable[Heading] / StepScale;
  TrailX[0] = RoundEven(HeadX);
  TrailY[0] = RoundEven(HeadY);
}

void SteerWorm() {
  if (keyboard::KeyTable[keyboard::kScanRight] != 0) Heading = static_cast<int16_t>(Heading + 5);
  if (keyboard::KeyTable[keyboard::kScanLeft] != 0) Heading = static_cast<int16_t>(Heading - 5);
}

}  // namespace game
