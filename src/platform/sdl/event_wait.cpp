// Kept apart from the backend: Xlib's headers define words like None and Bool.
#include "platform/sdl/event_wait.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <poll.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace platform::sdl {
namespace {

using Clock = std::chrono::steady_clock;

void SleepUntil(double seconds) {
  std::this_thread::sleep_until(
      Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))));
}

// Waits for the display connection `fd` to have something to read, until
// `deadline` (infinite: no bound): what ppoll() says. Only an X connection is
// waited on; a build without X never has one.
int WaitReadable(int fd, double now, double deadline) {
#if defined(SDL_VIDEO_DRIVER_X11)
  pollfd connection{fd, POLLIN, 0};
  timespec timeout{};
  const bool bounded = std::isfinite(deadline);
  if (bounded) {
    const double left = deadline - now;
    // Rounded up: a wait that times out has reached the deadline.
    timeout.tv_sec = static_cast<time_t>(left);
    timeout.tv_nsec = static_cast<long>(std::ceil((left - static_cast<double>(timeout.tv_sec)) * 1e9));
    if (timeout.tv_nsec >= 1000000000) ++timeout.tv_sec, timeout.tv_nsec -= 1000000000;
  }
  return ppoll(&connection, 1, bounded ? &timeout : nullptr, nullptr);
#else
  (void)fd, (void)now, (void)deadline;
  return 0;
#endif
}

}  // namespace

double Seconds() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

EventWait::EventWait(SDL_Window* window) : lastActivity_(-std::numeric_limits<double>::infinity()) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // SDL has Xlib loaded already; its functions are taken from there rather
  // than linked, so that a build without X still runs.
  xlib_ = SDL_LoadObject("libX11.so.6");
  if (!xlib_) return;
  auto connection = reinterpret_cast<int (*)(Display*)>(SDL_LoadFunction(xlib_, "XConnectionNumber"));
  eventsQueued_ = reinterpret_cast<int (*)(void*, int)>(SDL_LoadFunction(xlib_, "XEventsQueued"));
  if (!connection || !eventsQueued_) return;
  display_ = info.info.x11.display;
  fd_ = connection(info.info.x11.display);
#else
  (void)window;
#endif
}

EventWait::~EventWait() {
  if (xlib_) SDL_UnloadObject(xlib_);
}

// Events Xlib has read already (while waiting for a reply, say) never show
// on the connection again. Asked without a flush, which would read the
// connection: SDL flushes what it sends itself.
bool EventWait::Queued() const { return eventsQueued_(display_, 0 /* QueuedAlready */) > 0; }

void EventWait::Until(double deadline, Mode mode, double step) {
  if (!Waits()) {
    SleepUntil(mode == Mode::FirstEvent ? std::min(deadline, Seconds() + step) : deadline);
    return;
  }
  for (;;) {
    const double now = Seconds();
    if (now >= deadline) return;
    bool came = Queued();
    if (!came) {
      const int ready = WaitReadable(fd_, now, deadline);
      // A signal ends a wait for events: the stop it asks for is looked at then.
      if (ready < 0 && (errno != EINTR || mode == Mode::FirstEvent)) return;
      // Timed out: the deadline has come, without another look at the clock.
      if (ready == 0 && std::isfinite(deadline)) return;
      came = ready > 0;
    }
    if (!came) continue;
    // Into SDL's queue, to be taken at the refresh. A connection that broke
    // ends the run in Xlib, from here.
    SDL_PumpEvents();
    lastActivity_ = Seconds();
    if (mode == Mode::FirstEvent) return;
  }
}

}  // namespace platform::sdl
