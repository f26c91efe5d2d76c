/*
 * Keeps a copy of the machine state last shown and rebuilds the picture only when that state
 * differs. Capture compares and copies the state, then has Upload turn it into 32-bit pixels in
 * picture_. Draw scales that texture to the output, and redraws the enlarged copy in target_ only
 * when targetStale_ says it may no longer match picture_.
 */
#include "host/sdl/present.h"

#include <algorithm>
#include <cstring>

#include "host/pause.h"
#include "host/textrender.h"

namespace host::sdl {
Presenter::Presenter(SDL_Renderer* renderer, Aspect aspect, bool integerScale)
    : renderer_(renderer), aspect_(aspect), integerScale_(integerScale), screen_(kScreenBytes) {}

Presenter::~Presenter() {
  if (picture_) SDL_DestroyTexture(picture_);
  if (target_) SDL_DestroyTexture(target_);
}

// Compares only what the current mode shows: a DAC change doesn't count in text mode, nor a cursor
// change in graphics.
bool Presenter::Changed(const Machine& m, bool cursorOn) {
  if (!captured_ || m.mode != mode_) return true;
  if (m.mode == 3) {
    // While m.cursorVisible is false the blink phase in cursorOn drops out, so a hidden cursor
    // causes no new pictures.
    return std::memcmp(text_, m.text, sizeof text_) != 0 || cursorRow_ != m.cursorRow ||
           cursorColumn_ != m.cursorColumn || cursorShown_ != (cursorOn && m.cursorVisible);
  }
  return std::memcmp(screen_.data(), m.display, kScreenBytes) != 0 || std::memcmp(dac_, m.dac, sizeof dac_) != 0;
}

bool Presenter::Capture(const Machine& m, bool cursorOn) {
  if (!Changed(m, cursorOn)) return false;
  captured_ = true;
  mode_ = m.mode;
  if (m.mode == 3) {
    std::memcpy(text_, m.text, sizeof text_);
    cursorRow_ = m.cursorRow;
    cursorColumn_ = m.cursorColumn;
    cursorShown_ = cursorOn && m.cursorVisible;
  } else {
    std::memcpy(screen_.data(), m.display, kScreenBytes);
    std::memcpy(dac_, m.dac, sizeof dac_);
  }
  Upload(m, cursorOn);
  targetStale_ = true;
  return true;
}

void Presenter::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  // The machine may stand still during a pause, so the copy is marked invalid; otherwise Changed
  // would find nothing new and the sign would neither appear nor go away.
  captured_ = false;
}

bool Presenter::EnsureTexture(SDL_Texture*& texture, int access, int width, int height, SDL_ScaleMode mode) {
  if (texture) {
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    if (w == width && h == height) return true;
    SDL_DestroyTexture(texture);
  }
  texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, access, width, height);
  if (!texture) return false;
  SDL_SetTextureScaleMode(texture, mode);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  // A new texture has no defined contents, so whichever of the two was made, target_ must be drawn
  // again before use.
  targetStale_ = true;
  return true;
}

void Presenter::Upload(const Machine& m, bool cursorOn) {
  const bool text = m.mode == 3;
  width_ = text ? kTextPixelWidth : 320;
  height_ = text ? kTextPixelHeight : 200;
  pixels_.resize(static_cast<size_t>(width_) * height_);
  if (text) {
    rgb_.resize(pixels_.size() * 3);
    RenderTextScreen(m, rgb_.data(), cursorOn);
    // The bytes 0x12, 0x34, 0x56 pack to 0xFF123456.
    for (size_t i = 0; i < pixels_.size(); ++i)
      pixels_[i] = 0xFF000000u | uint32_t{rgb_[i * 3]} << 16 | uint32_t{rgb_[i * 3 + 1]} << 8 | rgb_[i * 3 + 2];
  } else {
    uint32_t palette[256];
    ExpandPalette(m.dac, palette);
    for (size_t i = 0; i < kScreenBytes; ++i) pixels_[i] = palette[m.display[i]];
  }
  if (paused_) DrawPauseSign(pixels_.data(), width_, height_, width_, 0xFF000000u);
  if (!EnsureTexture(picture_, SDL_TEXTUREACCESS_STREAMING, width_, height_, SDL_ScaleModeNearest)) return;
  SDL_UpdateTexture(picture_, nullptr, pixels_.data(), width_ * 4);
}

void Presenter::Draw() {
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const PictureLayout layout = LayOutPicture(outW, outH, width_ ? width_ : 320, height_ ? height_ : 200, aspect_,
                                             integerScale_);
  SDL_Texture* source = picture_;
  const SDL_Rect rect{layout.picture.x, layout.picture.y, layout.picture.w, layout.picture.h};
  // width_ and height_ are 0 until Upload has run, but picture_ is null then too, so the divisions
  // below aren't reached.
  if (picture_ && (layout.picture.w != width_ * layout.prescaleX || layout.picture.h != height_ * layout.prescaleY)) {
    // Not a whole multiple: scale by whole factors first, then smoothly the rest.
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    int px = layout.prescaleX, py = layout.prescaleY;
    // With a limit of 4096 and a picture 320 wide, a factor of 15 drops to 12.
    if (info.max_texture_width > 0) px = std::max(1, std::min(px, info.max_texture_width / width_));
    if (info.max_texture_height > 0) py = std::max(1, std::min(py, info.max_texture_height / height_));
    if ((info.flags & SDL_RENDERER_TARGETTEXTURE) &&
        EnsureTexture(target_, SDL_TEXTUREACCESS_TARGET, width_ * px, height_ * py, SDL_ScaleModeLinear)) {
      // If the target can't be selected it stays stale and source stays picture_, which is then
      // stretched directly with nearest sampling.
      if (targetStale_ && SDL_SetRenderTarget(renderer_, target_) == 0) {
        SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        targetStale_ = false;
      }
      if (!targetStale_) source = target_;
    }
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (source) SDL_RenderCopy(renderer_, source, nullptr, &rect);
}

}  // namespace host::sdl
