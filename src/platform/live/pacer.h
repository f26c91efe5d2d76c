// pacer.h — the logical clock against the real one, for live backends.
//
// Usage: a Pacer answers, for refresh `tick`, the real time (seconds of a
// steady clock) at which it is due: the first refresh asked about is due at
// once, each later one 1/70.086 s after the one before. The backend sleeps until
// then. When the program falls behind it runs without sleeping until it has
// caught up (no logical time is skipped); when it is far behind (the machine was
// suspended, the window dragged) the clock is set anew from the present moment.
// After the frontend held the machine (a pause, a hidden page) Restart() makes the
// next refresh due at once, so the time held is not caught up in a burst.
//
// A FrameClock counts the display's own refreshes, so that at most one picture is
// presented per display frame: Due(now) is true when a display frame has begun
// since the one of the last Presented(now).
#pragma once

#include <cstdint>

#include "host/host.h"

namespace platform {
using namespace ::host;

class Pacer {
 public:
  static constexpr double kMaxLagSeconds = 0.25;

  double DueTime(uint64_t tick, double now);
  void Restart() { anchored_ = false; }

 private:
  bool anchored_ = false;
  uint64_t anchorTick_ = 0;
  double anchorTime_ = 0;
};

class FrameClock {
 public:
  explicit FrameClock(double framesPerSecond = 60) { SetRate(framesPerSecond); }
  void SetRate(double framesPerSecond);  // 0 or less: 60
  bool Due(double now) const;
  void Presented(double now);

 private:
  int64_t FrameAt(double now) const;

  double period_ = 1.0 / 60;
  bool started_ = false;
  int64_t lastFrame_ = 0;
  double epoch_ = 0;
};

}  // namespace platform
