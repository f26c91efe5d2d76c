// sdl_backend.h — the window: the game as a player meets it.
//
// Usage (main): auto backend = platform::MakeSdlBackend(options.window, config);
// nullptr means no display could be opened (the reason is on stderr, and SDL's
// invisible offscreen and dummy drivers count only when SDL_VIDEODRIVER names
// them; see video_driver.h). The backend shows the screen in a
// resizable window (4:3 by default, --aspect none for square pixels,
// --integer-scale, --scale N, --fullscreen; Alt+Enter or F11 toggles desktop
// fullscreen), paces the logical clock against the real one at 70.086 refreshes
// a second, presents at the display's own rate with vsync (or at every refresh
// with --present dos-rate), reads the keyboard by position with the characters
// of the player's layout (through the player's remapping), plays game
// controllers as keys, holds the whole machine on Pause, a pad's Start or the
// loss of the focus (pause-on-focus-loss), saves F12 screenshots, hides the
// resting mouse pointer, ends the program in order when the window is closed
// and, launched without a terminal, shows the message a program stop leaves in
// a message box. A live run starts at the real time of
// day: when `config` has no start clock (from a script) it gets the local time.
// This header needs no SDL.
#pragma once

#include <memory>

#include "platform/backend.h"
#include "platform/live/window_options.h"

namespace platform {
using namespace ::host;

std::unique_ptr<Backend> MakeSdlBackend(const WindowOptions& options, Config& config);

}  // namespace platform
