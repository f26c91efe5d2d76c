// present.h — the machine's picture in an SDL renderer: the 320 x 200 screen
// through the DAC, or the text screen, scaled to the window.
//
// Usage: Presenter p(renderer, Aspect::FourThree, /*integerScale=*/false);
// at each chance to show a frame, p.Capture(GetMachine(), cursorOn) takes the
// picture (true when it differs from the one last taken) and p.Draw() renders it
// over the whole output; SDL_RenderPresent shows it. The picture reaches the
// output in two steps: a nearest-neighbour scale by whole factors into a render
// target, then a linear scale to the picture's rectangle, so that every pixel
// row keeps the same height even when the window's size is not a multiple.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/backend.h"
#include "host/frame.h"

namespace host::sdl {

// The palette, the layout and its arithmetic are the host's (frame.h).
using host::Aspect;
using host::Dac6To8;
using host::LayOutPicture;
using host::PictureLayout;
// The DAC as 32-bit pixels 0xFFRRGGBB (SDL_PIXELFORMAT_ARGB8888).
inline void ExpandPalette(const uint8_t dac[256][3], uint32_t argb[256]) { host::ExpandPalette(dac, kArgb8888, argb); }

class Presenter {
 public:
  Presenter(SDL_Renderer* renderer, Aspect aspect, bool integerScale);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  bool Capture(const Machine& machine, bool cursorOn);
  void Draw();
  // The renderer lost the contents of its render targets: draw them again.
  void TargetsLost() { targetStale_ = true; }
  // While set, the picture is shown dimmed with "PAUSED" over it (pause.h);
  // the next Capture takes the picture again when this changes it.
  void SetPaused(bool paused);

 private:
  bool Changed(const Machine& machine, bool cursorOn);
  void Upload(const Machine& machine, bool cursorOn);
  bool EnsureTexture(SDL_Texture*& texture, int access, int width, int height, SDL_ScaleMode mode);

  SDL_Renderer* renderer_;
  Aspect aspect_;
  bool integerScale_;
  SDL_Texture* picture_ = nullptr;  // streaming: the machine's picture at its own size
  SDL_Texture* target_ = nullptr;   // the picture scaled up by whole factors
  bool targetStale_ = true;
  bool captured_ = false;
  bool paused_ = false;
  int width_ = 0, height_ = 0;

  // What was taken last, to see whether anything changed.
  uint8_t mode_ = 0;
  std::vector<uint8_t> screen_;
  uint8_t dac_[256][3] = {};
  TextCell text_[kTextRows][kTextColumns];
  int cursorRow_ = -1, cursorColumn_ = -1;
  bool cursorShown_ = false;

  std::vector<uint32_t> pixels_;
  std::vector<uint8_t> rgb_;
};

}  // namespace host::sdl
