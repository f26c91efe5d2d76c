// video_driver.h — the choice of SDL's video driver for the window.
//
// Usage: std::string why; if (!sdl::OpenVideo(&why)) the window can't be had,
// and `why` says so in a line for the player ("x11: DISPLAY is not set").
//
// Left to itself, SDL falls back on its "offscreen" driver, which opens windows
// that show nowhere: a game started without a display would run unseen and
// never end. So unless SDL_VIDEODRIVER names drivers (then exactly those, with
// offscreen and dummy allowed, since the user asked for them), OpenVideo tries
// SDL's drivers in SDL's order but never offscreen or dummy; and when none
// opens it reports the first failure, naming the display it looked for, with
// the others tried after it.
#pragma once

#include <string>

namespace platform::sdl {

bool OpenVideo(std::string* failure);
// The driver in use and what went wrong just now, for a failure after OpenVideo.
std::string VideoFailure(const std::string& what);

}  // namespace platform::sdl
