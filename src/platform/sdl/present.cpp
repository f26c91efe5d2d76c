#include "platform/sdl/present.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace platform::sdl {
using namespace ::host;

Drawing ChooseDrawing(bool renderNode, const char* namedDriver) {
  if (namedDriver && *namedDriver) return Drawing::Named;
  return renderNode ? Drawing::Gpu : Drawing::Surface;
}

bool HasRenderNode(const char* dir) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("renderD", 0) == 0 && access(entry.path().string().c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

bool PixelFormatOf(const SDL_PixelFormat& f, PixelFormat& out) {
  if (f.BytesPerPixel != 4 || f.Rloss != 0 || f.Gloss != 0 || f.Bloss != 0) return false;
  if (f.Rshift % 8 || f.Gshift % 8 || f.Bshift % 8) return false;
  // The bits that are no colour are set: the alpha of an ARGB window, and
  // harmless in the unused byte of an XRGB one.
  out = PixelFormat{f.Rshift, f.Gshift, f.Bshift, ~(f.Rmask | f.Gmask | f.Bmask)};
  return true;
}

namespace {

SDL_Rect ToSdl(const Rect& r) { return SDL_Rect{r.x, r.y, r.w, r.h}; }

// ---- The surface path: the CPU draws into the window's own pixels ----

class SurfacePresenter final : public Presenter {
 public:
  SurfacePresenter(SDL_Window* window, const LayoutOptions& options) : window_(window), options_(options) {}
  ~SurfacePresenter() override {
    if (staging_) SDL_FreeSurface(staging_);
  }

  bool Present(const Machine& machine, bool cursorOn, bool redraw, const PageChanges* known) override {
    updated_.clear();
    whole_ = false;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after a resize
    if (!surface || surface->w <= 0 || surface->h <= 0) return false;
    if (surface != surface_ || surface->pixels != pixels_ || surface->w != width_ || surface->h != height_ ||
        surface->format->format != format_) {
      Reconfigure(surface);
    }
    if (redraw) frame_->Invalidate();
    frame_->SetCorner(corner_);
    std::vector<Rect> rects;
    if (staging_) {
      // Not 32 bits of 8-bit channels: drawn in ARGB, converted by the blit.
      rects = frame_->Render(machine, cursorOn, paused_, staged_.data(), width_, width_, height_, options_, overlay_,
                             known, &menu_);
      for (const Rect& r : rects) {
        SDL_Rect from = ToSdl(r), to = ToSdl(r);
        SDL_BlitSurface(staging_, &from, surface, &to);
      }
    } else {
      if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
      rects = frame_->Render(machine, cursorOn, paused_, static_cast<uint32_t*>(surface->pixels), surface->pitch / 4,
                             width_, height_, options_, overlay_, known, &menu_);
      if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    }
    if (rects.empty()) return false;
    std::vector<SDL_Rect> sdlRects;
    sdlRects.reserve(rects.size());
    for (const Rect& r : rects) sdlRects.push_back(ToSdl(r));
    SDL_UpdateWindowSurfaceRects(window_, sdlRects.data(), static_cast<int>(sdlRects.size()));
    whole_ = std::any_of(rects.begin(), rects.end(), [&](const Rect& r) { return r == Rect{0, 0, width_, height_}; });
    updated_ = std::move(rects);
    return true;
  }

 private:
  void Reconfigure(SDL_Surface* surface) {
    surface_ = surface;
    pixels_ = surface->pixels;
    width_ = surface->w, height_ = surface->h;
    format_ = surface->format->format;
    if (staging_) SDL_FreeSurface(staging_);
    staging_ = nullptr;
    staged_.clear();
    PixelFormat pixelFormat = kArgb8888;
    if (!PixelFormatOf(*surface->format, pixelFormat)) {
      staged_.assign(static_cast<size_t>(width_) * height_, 0);
      staging_ =
          SDL_CreateRGBSurfaceWithFormatFrom(staged_.data(), width_, height_, 32, width_ * 4, SDL_PIXELFORMAT_ARGB8888);
      if (staging_) SDL_SetSurfaceBlendMode(staging_, SDL_BLENDMODE_NONE);
    }
    frame_ = std::make_unique<FrameRenderer>(pixelFormat);
  }

  SDL_Window* window_;
  LayoutOptions options_;
  std::unique_ptr<FrameRenderer> frame_;
  // The surface drawn into last: another one (or its pixels moved) is drawn anew.
  SDL_Surface* surface_ = nullptr;
  void* pixels_ = nullptr;
  int width_ = 0, height_ = 0;
  Uint32 format_ = 0;
  SDL_Surface* staging_ = nullptr;
  std::vector<uint32_t> staged_;
};

// ---- The texture path: changed rectangles uploaded, the GPU scales ----

class TexturePresenter final : public Presenter {
 public:
  TexturePresenter(SDL_Renderer* renderer, const LayoutOptions& options)
      : renderer_(renderer), options_(options), source_(kArgb8888) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
      targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
      maxWidth_ = info.max_texture_width, maxHeight_ = info.max_texture_height;
    }
  }
  ~TexturePresenter() override {
    for (SDL_Texture* t : {picture_, target_, pauseTexture_})
      if (t) SDL_DestroyTexture(t);
  }

  bool Present(const Machine& machine, bool cursorOn, bool redraw, const PageChanges* known) override {
    updated_.clear();
    whole_ = false;
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0 || outW <= 0 || outH <= 0) return false;
    if (paused_ || !overlay_.empty() || !corner_.empty())
      return PresentPaused(machine, cursorOn, redraw, outW, outH, known);
    if (pauseFrame_) {
      // Back from the pause: the picture's texture is brought up to date whole.
      pauseFrame_.reset();
      if (pauseTexture_) SDL_DestroyTexture(pauseTexture_);
      pauseTexture_ = nullptr;
      std::vector<uint32_t>().swap(pausePixels_);
      source_.Forget();
      redraw = true;
    }
    const bool changed = source_.Capture(machine, cursorOn, NarrowText(outW, outH, options_), known);
    if (!changed && !redraw) return false;
    const int w = source_.Width(), h = source_.Height();
    bool fresh = false;
    if (!EnsureTexture(picture_, SDL_TEXTUREACCESS_STREAMING, w, h, SDL_ScaleModeNearest, fresh)) return false;
    // A new texture holds nothing yet: all of it, else the rectangles that changed.
    updated_ = fresh ? std::vector<Rect>{Rect{0, 0, w, h}} : source_.DirtyRects();
    for (const Rect& rect : updated_) {
      const SDL_Rect r = ToSdl(rect);
      SDL_UpdateTexture(picture_, &r, source_.Row(rect.y) + rect.x, w * 4);
    }
    Draw(outW, outH, w, h);
    SDL_RenderPresent(renderer_);
    whole_ = true;  // the renderer draws all of its output each time
    return true;
  }

 private:
  bool EnsureTexture(SDL_Texture*& texture, int access, int width, int height, SDL_ScaleMode mode, bool& fresh) {
    fresh = false;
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
    fresh = true;
    return true;
  }

  void Draw(int outW, int outH, int w, int h) {
    const Rect p = FitPicture(outW, outH, w, h, options_).picture;
    const SDL_Rect dst = ToSdl(p);
    SDL_Texture* shown = picture_;
    const int k = std::max(1, p.h / h);
    const bool fits = (maxWidth_ <= 0 || p.w <= maxWidth_) && (maxHeight_ <= 0 || h * k <= maxHeight_);
    bool fresh = false;
    if (p.h != h * k && targets_ && fits &&
        EnsureTexture(target_, SDL_TEXTUREACCESS_TARGET, p.w, h * k, SDL_ScaleModeLinear, fresh) &&
        SDL_SetRenderTarget(renderer_, target_) == 0) {
      // Rows not a whole multiple: whole factors first (and the columns to
      // their width), then only the height by a linear scale, so that every
      // row keeps its colour and only rows that meet are blended.
      SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      shown = target_;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, shown, nullptr, &dst);
  }

  // The paused picture: the dimmed picture and its sign are drawn by the CPU
  // at the output's size (the machine stands still, so that is once) and
  // shown as they are. A notice line is drawn the same way for its few seconds.
  bool PresentPaused(const Machine& machine, bool cursorOn, bool redraw, int outW, int outH, const PageChanges* known) {
    if (!pauseFrame_) pauseFrame_ = std::make_unique<FrameRenderer>(kArgb8888);
    if (redraw) pauseFrame_->Invalidate();
    pauseFrame_->SetCorner(corner_);
    pausePixels_.resize(static_cast<size_t>(outW) * outH);
    std::vector<Rect> rects = pauseFrame_->Render(machine, cursorOn, paused_, pausePixels_.data(), outW, outW, outH,
                                                  options_, overlay_, known, &menu_);
    bool fresh = false;
    if (!EnsureTexture(pauseTexture_, SDL_TEXTUREACCESS_STREAMING, outW, outH, SDL_ScaleModeNearest, fresh))
      return false;
    if (fresh) rects = {Rect{0, 0, outW, outH}};
    if (rects.empty() && !redraw) return false;
    for (const Rect& r : rects) {
      const SDL_Rect sr = ToSdl(r);
      SDL_UpdateTexture(pauseTexture_, &sr, pausePixels_.data() + static_cast<size_t>(r.y) * outW + r.x, outW * 4);
    }
    SDL_RenderCopy(renderer_, pauseTexture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    whole_ = true;
    updated_ = std::move(rects);
    return true;
  }

  SDL_Renderer* renderer_;
  LayoutOptions options_;
  SourcePicture source_;
  bool targets_ = false;
  int maxWidth_ = 0, maxHeight_ = 0;
  SDL_Texture* picture_ = nullptr;  // streaming: the machine's picture at its own size
  SDL_Texture* target_ = nullptr;   // the picture scaled by whole factors, as wide as shown
  std::unique_ptr<FrameRenderer> pauseFrame_;
  SDL_Texture* pauseTexture_ = nullptr;
  std::vector<uint32_t> pausePixels_;
};

}  // namespace

std::unique_ptr<Presenter> MakeSurfacePresenter(SDL_Window* window, const LayoutOptions& options) {
  return std::make_unique<SurfacePresenter>(window, options);
}

std::unique_ptr<Presenter> MakeTexturePresenter(SDL_Renderer* renderer, const LayoutOptions& options) {
  return std::make_unique<TexturePresenter>(renderer, options);
}

}  // namespace platform::sdl
