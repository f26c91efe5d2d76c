/*
 * Turns refresh numbers into real due times from an anchor, and counts display frames from the
 * first presentation.
 */
#include "platform/live/pacer.h"

#include <cmath>

namespace platform {
using namespace ::host;

double Pacer::DueTime(uint64_t tick, double now) {
  if (!anchored_ || tick < anchorTick_) {
    anchored_ = true;
    anchorTick_ = tick;
    anchorTime_ = now;
  }
  // Measured from the anchor, not the previous due time, so rounding errors don't add up.
  double due = anchorTime_ + static_cast<double>(tick - anchorTick_) * kRefreshSeconds;
  if (now - due > kMaxLagSeconds) {
    anchorTick_ = tick;
    anchorTime_ = due = now;
  }
  return due;
}

void FrameClock::SetRate(double framesPerSecond) {
  const double period = 1.0 / (framesPerSecond > 0 ? framesPerSecond : 60);
  // An unchanged rate must keep the epoch: a restart makes Due true at once.
  if (period == period_) return;
  period_ = period;
  started_ = false;
}

int64_t FrameClock::FrameAt(double now) const { return static_cast<int64_t>(std::floor((now - epoch_) / period_)); }

bool FrameClock::Due(double now) const { return !started_ || FrameAt(now) > lastFrame_; }

void FrameClock::Presented(double now) {
  if (!started_) {
    started_ = true;
    epoch_ = now;
  }
  // At 60 Hz, 0.040 s after the epoch is frame 2.
  lastFrame_ = FrameAt(now);
}

}  // namespace platform
