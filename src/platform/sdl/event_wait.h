// event_wait.h — the window's one wait per refresh: asleep on the display's
// connection until the refresh is due or, while paused, until something comes.
//
// Usage: the backend makes one EventWait for its window. Until(deadline) sleeps
// until the steady clock's `deadline` (seconds, as Seconds() gives) and, with
// Mode::FirstEvent, returns early once the display has sent anything or a
// signal came; whatever the display sent meanwhile is pumped into SDL's queue,
// where it waits to be taken at the refresh. LastActivity() tells when that
// last happened. On X the wait is a poll() of the X connection; a driver with
// no connection to wait on (dummy, offscreen, Wayland here) has Waits() false,
// and Until sleeps in steps of `step` seconds, pumping after each. SDL's own
// SDL_WaitEventTimeout is no use here: it takes the event out of the queue
// before the refresh, and it polls every millisecond while a joystick is open.
#pragma once

#include <SDL.h>

namespace platform::sdl {

class EventWait {
 public:
  enum class Mode { Deadline, FirstEvent };

  explicit EventWait(SDL_Window* window);
  ~EventWait();
  EventWait(const EventWait&) = delete;
  EventWait& operator=(const EventWait&) = delete;

  // True when the wait sleeps on the display itself.
  bool Waits() const { return fd_ >= 0; }
  // `deadline` may be infinite (FirstEvent only, where Waits()).
  void Until(double deadline, Mode mode, double step = 0.02);
  // When the display last sent something (seconds; -infinity: never).
  double LastActivity() const { return lastActivity_; }

 private:
  bool Queued() const;

  void* xlib_ = nullptr;
  void* display_ = nullptr;
  int fd_ = -1;
  int (*eventsQueued_)(void*, int) = nullptr;
  double lastActivity_;
};

// Seconds of the steady clock the window's pacing runs on.
double Seconds();

}  // namespace platform::sdl
