#include "platform/live/pacer.h"

namespace host {

double Pacer::DueTime(uint64_t tick, double now) {
  if (!anchored_ || tick < anchorTick_) {
    anchored_ = true;
    anchorTick_ = tick;
    anchorTime_ = now;
  }
  double due = anchorTime_ + static_cast<double>(tick - anchorTick_) * kRefreshSeconds;
  if (now - due > kMaxLagSeconds) {
    anchorTick_ = tick;
    anchorTime_ = due = now;
  }
  return due;
}

}  // namespace host
