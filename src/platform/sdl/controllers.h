// controllers.h — the game controllers SDL knows, into the live core.
//
// Usage: a Controllers feeds one LiveCore. The backend passes it SDL's
// controller events (added, removed, buttons, axes); it opens each controller
// as it comes and closes it as it goes, and hands the buttons, the D-pad and the
// left stick to the core's pad (controls.h PadKeys does the rest).
#pragma once

#include <SDL.h>

#include <map>
#include <utility>

#include "platform/live/live_core.h"

namespace platform::sdl {
using namespace ::host;

class Controllers {
 public:
  explicit Controllers(LiveCore& core) : core_(core) {}
  ~Controllers();
  Controllers(const Controllers&) = delete;
  Controllers& operator=(const Controllers&) = delete;

  // Whether `type` is one of the events OnEvent takes.
  static bool Takes(Uint32 type);
  void OnEvent(const SDL_Event& e);
  // Whether a controller is open: SDL reads it only when asked for events.
  bool Any() const { return !open_.empty(); }

 private:
  LiveCore& core_;
  std::map<SDL_JoystickID, SDL_GameController*> open_;
  std::map<SDL_JoystickID, std::pair<float, float>> sticks_;  // each pad's left stick
};

}  // namespace platform::sdl
