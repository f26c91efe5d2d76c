// window_manager.h — what the window system around the window does for it.
//
// Usage: FullscreenManaged(window) answers whether something carries out a
// request for fullscreen: on X an EWMH window manager, which names itself on
// the root window; anywhere but X the system itself, so always yes. Without
// one, SDL's fullscreen request waits a tenth of a second for an answer that
// never comes, and nothing changes.
#pragma once

#include <SDL.h>

namespace platform::sdl {

bool FullscreenManaged(SDL_Window* window);

}  // namespace platform::sdl
