#include "game/motion.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "keyboard/keyboard.h"

namespace game {

namespace {

// The angle factor in extended precision, as the x87 held it; the products are
// formed in long double too. No table entry lies near a half, so the rounding
// of the last bit cannot move an entry.
constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr long double kDegree = kPi / 180.0L;

int16_t Scaled(long double value) { return static_cast<int16_t>(std::lround(value * 1024.0L)); }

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
  for (int i = 0; i <= 360; ++i) SinTable[i] = Scaled(std::sin(i * kDegree));
  for (int i = 0; i <= 360; ++i) CosTable[i] = Scaled(std::cos(i * kDegree));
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
