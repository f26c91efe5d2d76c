// present.h — the machine's picture in the window, at the least cost the
// display allows: only what changed since the last present is drawn and handed on.
//
// Usage: the backend keeps one Presenter for its window:
//
//   std::unique_ptr<Presenter> p = renderer ? MakeTexturePresenter(renderer, options)
//                                           : MakeSurfacePresenter(window, options);
//   if (p->Present(GetMachine(), cursorOn, redraw)) ...   // true: the window was updated
//
// (On X11 the surface path's place is taken by x11_present.h's presenter where
// the server shares memory with us: the same pixels, without SDL's round trip.)
// Two ways to the window, giving the same pixels under SDL's software renderer:
// - the surface path, for when drawing is the CPU's anyway (no GPU, or a GL
//   that turns out to be llvmpipe; see ChooseDrawing): platform::FrameRenderer draws the scaled
//   picture straight into the window's own pixels (SDL_GetWindowSurface; set
//   SDL_HINT_FRAMEBUFFER_ACCELERATION to "0" before the first call, or SDL may
//   back the surface with a renderer of its own) and only the changed
//   rectangles go to the display;
// - the texture path, for a renderer with a GPU behind it: only the changed
//   rectangles of the machine's picture are uploaded to a texture at its own size, and the
//   GPU scales it in two steps, whole factors first (nearest) and then the rest
//   of the height (linear), the sharp 4:3 look of frame.h.
// `redraw` asks for everything again (the window was exposed or resized, the
// renderer lost its targets). SetPaused(true) shows the picture dimmed under the
// pause sign; the machine never sees it.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/picture/frame.h"

namespace platform::sdl {
using namespace ::host;

using platform::Aspect;
using platform::LayoutOptions;

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Shows what changed in the machine's picture, or all of it with `redraw`.
  // False when the window was left as it was. `known`: what changed on the
  // page, when `machine` is its newest picture (the live core's rewind ring).
  virtual bool Present(const Machine& machine, bool cursorOn, bool redraw, const PageChanges* known = nullptr) = 0;
  void SetPaused(bool paused) { paused_ = paused; }
  // The frontend's notice line over the picture ("" for none), drawn by the CPU.
  void SetOverlay(const std::string& line) { overlay_ = line; }
  // The split timer in the picture's corner ("" for none), drawn by the CPU like the notice.
  void SetCorner(const std::string& line) { corner_ = line; }
  // The window's menu over the picture (no rows: none), drawn by the CPU like the pause sign.
  void SetMenu(const MenuPicture& menu) { menu_ = menu; }
  // What the last Present handed on: rectangles of the window (surface path)
  // or of the picture's texture (texture path); empty when nothing.
  const std::vector<Rect>& Updated() const { return updated_; }
  // The last Present put the whole window on show, not only what changed.
  bool ShowedWhole() const { return whole_; }

 protected:
  bool paused_ = false;
  std::string overlay_;
  std::string corner_;
  MenuPicture menu_;
  std::vector<Rect> updated_;
  bool whole_ = false;
};

std::unique_ptr<Presenter> MakeSurfacePresenter(SDL_Window* window, const LayoutOptions& options);
std::unique_ptr<Presenter> MakeTexturePresenter(SDL_Renderer* renderer, const LayoutOptions& options);

// How the window is drawn, chosen before any GL driver is loaded: asking a
// renderer whether a GPU draws it loads the whole driver (LLVM and its
// threads, for Mesa's llvmpipe) for the rest of the run, and the driver writes
// its shader cache into the player's cache folder.
enum class Drawing {
  Surface,  // the surface path: no GPU to draw with
  Gpu,      // a renderer, given up for the surface path if the CPU draws it after all
  Named,    // the renderer the player names (SDL_RENDER_DRIVER), whatever draws it
};
// `namedDriver` is SDL_RENDER_DRIVER's value (null or empty: none named).
Drawing ChooseDrawing(bool renderNode, const char* namedDriver);
// Whether `dir` holds a GPU render node (renderD*) that this process may open:
// the device through which any GPU renderer draws.
bool HasRenderNode(const char* dir = "/dev/dri");

// The 32-bit layout of an SDL pixel format with 8 bits a channel; false for any other.
bool PixelFormatOf(const SDL_PixelFormat& format, PixelFormat& out);

}  // namespace platform::sdl
