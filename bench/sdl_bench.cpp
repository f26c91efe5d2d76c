// What presenting one refresh costs under SDL's software renderer: taking the
// picture (the change check, the DAC expansion and the texture update), drawing
// it to outputs of several sizes (the whole-factor pre-scale and the smooth
// scale), and the check alone when nothing changed, as in an idle menu.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>

#include "host/sdl/present.h"

namespace {

using host::sdl::Aspect;
using host::sdl::Presenter;

struct Output {
  Output(int width, int height)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer(SDL_CreateSoftwareRenderer(surface)) {}
  ~Output() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  SDL_Surface* surface;
  SDL_Renderer* renderer;
};

std::unique_ptr<host::Machine> PlayLikeMachine(uint8_t mode) {
  auto m = std::make_unique<host::Machine>();
  m->mode = mode;
  for (int i = 0; i < 256; ++i) m->dac[i][0] = i & 63, m->dac[i][1] = (i * 3) & 63, m->dac[i][2] = (i * 7) & 63;
  for (int i = 0; i < 64000; ++i) m->display[i] = static_cast<uint8_t>(i * 31 + i / 320);
  for (int r = 0; r < host::kTextRows; ++r)
    for (int c = 0; c < host::kTextColumns; ++c) m->text[r][c] = host::TextCell{static_cast<uint8_t>(r * 80 + c), 11};
  return m;
}

// A changed picture every refresh, as in play: take it and draw it.
void BM_PresentChangedFrame(benchmark::State& state) {
  const auto width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  Output out(width, height);
  Presenter presenter(out.renderer, Aspect::FourThree, false);
  auto m = PlayLikeMachine(19);
  int n = 0;
  for (auto _ : state) {
    m->display[(n * 997) % 64000] ^= 0x55;
    ++n;
    presenter.Capture(*m, true);
    presenter.Draw();
    SDL_RenderPresent(out.renderer);
  }
  state.SetLabel(std::to_string(width) + "x" + std::to_string(height) + " 4:3");
}
BENCHMARK(BM_PresentChangedFrame)->Args({640, 480})->Args({960, 720})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// The first step alone: change check, DAC expansion, 64000 pixels through it, texture update.
void BM_CaptureChangedPicture(benchmark::State& state) {
  Output out(960, 720);
  Presenter presenter(out.renderer, Aspect::FourThree, false);
  auto m = PlayLikeMachine(19);
  for (auto _ : state) {
    m->dac[17][0] ^= 1;
    benchmark::DoNotOptimize(presenter.Capture(*m, true));
  }
}
BENCHMARK(BM_CaptureChangedPicture)->Unit(benchmark::kMicrosecond);

// The idle case: nothing changed, nothing is drawn.
void BM_CaptureUnchangedPicture(benchmark::State& state) {
  Output out(960, 720);
  Presenter presenter(out.renderer, Aspect::FourThree, false);
  auto m = PlayLikeMachine(19);
  presenter.Capture(*m, true);
  for (auto _ : state) benchmark::DoNotOptimize(presenter.Capture(*m, true));
}
BENCHMARK(BM_CaptureUnchangedPicture)->Unit(benchmark::kMicrosecond);

// The text screen with its cursor blinking: rendering 720x400 from the font.
void BM_PresentTextFrame(benchmark::State& state) {
  Output out(960, 720);
  Presenter presenter(out.renderer, Aspect::FourThree, false);
  auto m = PlayLikeMachine(3);
  bool cursor = false;
  for (auto _ : state) {
    presenter.Capture(*m, cursor = !cursor);
    presenter.Draw();
    SDL_RenderPresent(out.renderer);
  }
}
BENCHMARK(BM_PresentTextFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
// Drawing alone: the smooth scale to the window, with or without the pre-scale
// pass before it (the pre-scaled picture is kept while the picture stands).
void BM_DrawOnly(benchmark::State& state) {
  Output out(960, 720);
  Presenter presenter(out.renderer, Aspect::FourThree, false);
  auto m = PlayLikeMachine(19);
  presenter.Capture(*m, true);
  const bool prescale = state.range(0) != 0;
  for (auto _ : state) {
    if (prescale) presenter.TargetsLost();
    presenter.Draw();
  }
  state.SetLabel(prescale ? "pre-scale and smooth scale" : "smooth scale only");
}
BENCHMARK(BM_DrawOnly)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
}  // namespace
