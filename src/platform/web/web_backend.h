// web_backend.h — the browser tab: the game as a web page plays it.
//
// Usage (main, in the WebAssembly build): backend = platform::MakeWebBackend(headless,
// options.window, config). Live, it shows the machine in the page's canvas
// (sharp 4:3 by default, square pixels or whole-number scales as the page's
// settings say), paces the logical clock against performance.now() at 70.086
// refreshes a second by giving control back to the browser inside every host
// wait, takes the page's key events by position with the characters of the
// player's layout, and holds the machine while the tab is hidden, the page has
// lost the focus or the player pressed Pause; F8 held rewinds as in the
// window (live_core.h), the kept pictures drawn in the canvas. Headless it
// runs flat out and only now and then lets the browser breathe, which costs no
// logical time. Either way it tells the page the exit code when the program
// ends. For the page's videos (quorvane_video, asked for before the program
// starts) every refresh's picture is drawn as the desktop's --video draws it
// and handed to the page's encoder, the run waiting while the encoder is
// behind. This header needs no Emscripten.
//
// The page names what the picture shows for those who can't see it (the
// canvas's text alternative): main() hands over a ScreenNamer that says which
// of the program's screens is up ("The main menu", "Level 3 in play"); the text
// of a text-mode screen is added to it here.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/live/window_options.h"

namespace platform {
using namespace ::host;

std::unique_ptr<Backend> MakeWebBackend(bool headless, const WindowOptions& options, Config& config);

using ScreenNamer = std::string (*)();
void SetScreenNamer(ScreenNamer namer);

}  // namespace platform
