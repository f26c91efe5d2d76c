// pacing.h — the logical clock against the real one (platform/live/pacer.h), and the
// display's frames.
//
// A FrameClock counts the display's own refreshes, so that at most one picture is
// presented per display frame: Due(now) is true when a display frame has begun
// since the one of the last Presented(now).
#pragma once

#include <cstdint>

#include "platform/live/pacer.h"

namespace host::sdl {

using host::Pacer;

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

}  // namespace host::sdl
