// x11_present.h — the surface path's own way onto an X11 display. The CPU
// draws the changed rectangles of the picture into an image the X server
// shares with us (MIT-SHM) and puts only those into SDL's own X11 window,
// from a connection of our own: SDL keeps the window, its events and the
// controllers. SDL's surface path ends every update with a round trip to the
// server (XSync); this one never waits for the server at a refresh, and a
// refresh makes two system calls on the connection: the poll xcb makes before
// it writes, and the write. The server is asked to say when it has read a put
// (a completion event) for one put at a time, and the answer is looked for
// half a second later: a stuck server gets no more until it answers.
//
// Usage, in place of MakeSurfacePresenter where the window is on X11:
//
//   std::string why;
//   std::unique_ptr<Presenter> p = MakeX11Presenter(window, options, why);
//   if (!p) p = MakeSurfacePresenter(window, options);   // `why` says why, "" off X11
//
// It is not made (SDL's path is kept) when the window is not on X11 (Wayland,
// KMS, ...), when the server has no MIT-SHM or can't attach our memory (a
// remote display), when the window's visual is not true colour of 8 bits a
// channel in 32-bit pixels, when the build has no Xlib, or when
// QUORVANE_X11_SHM=0 is in the environment. Should the shared image fail
// later (a new size the server refuses), it hands the window to SDL's path
// for the rest of the run and says so on stderr.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/sdl/present.h"

namespace platform::sdl {
using namespace ::host;

// The presenter, or nullptr with `why` set to the reason ("" when the window
// is not on X11 at all, where SDL's path is the only one).
std::unique_ptr<Presenter> MakeX11Presenter(SDL_Window* window, const LayoutOptions& options, std::string& why);

// Whether the window will most likely be drawn through this path: it is on
// X11, the build has Xlib and the environment does not say no. SDL's own
// window surface is then not asked for at the start (on X11 it is an image of
// the window's size in memory shared with the server, a round trip to make
// and 8 MB at 1920 x 1080); should the path be refused after all, SDL's
// surface on X11 falls back to plain requests and is always there.
bool X11PathLikely(SDL_Window* window);

}  // namespace platform::sdl
