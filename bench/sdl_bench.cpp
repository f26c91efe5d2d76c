// What presenting a refresh costs, each beside its floor: copying the window's
// bytes (the least any way of showing a new picture must do), and, for real
// play, copying only the rectangles that the play frame changes.
//
// The play frames are the bundled demo's refreshes in its first level: a
// headless run of data/demo.txt in a process of its own takes a shot at each
// refresh of the stretch (an indexed PNG: the screen's bytes and its DAC). Not
// in this process: the other benchmarks leave the game's state behind them
// (another level, another worm), and a replay on top of it plays another game.
// The presents run under
// SDL's dummy video driver: the surface path into a window's surface, the
// texture path through SDL's software renderer (for comparison; with a GPU the
// scaling is the GPU's). SDL_UpdateWindowSurfaceRects costs nothing there: the
// X server's share is in the live figures of bench/live_cpu.sh.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/picture/frame.h"
#include "platform/sdl/present.h"
#include "support/harness.h"

namespace {

using host::Machine;
using platform::Rect;

// ---- The demo's play frames ----

constexpr uint64_t kFirstPlayTick = 300, kPlayFrames = 280;  // the demo's first level: ticks 260..584

const std::vector<std::unique_ptr<Machine>>& PlayFrames() {
  static const std::vector<std::unique_ptr<Machine>> frames = [] {
    support::TempDir dir;
    support::RunOptions options;
    for (uint64_t tick = kFirstPlayTick; tick < kFirstPlayTick + kPlayFrames; ++tick)
      options.extraArgs.insert(options.extraArgs.end(),
                               {"--shot-at", std::to_string(tick) + ":" + std::to_string(tick)});
    const support::Run run =
        support::RunQuorvane(support::ReadFile(support::SourceDir() / "data" / "demo.txt"), options, dir);
    if (run.exitCode != 0) std::abort();
    std::vector<std::unique_ptr<Machine>> taken;
    for (uint64_t tick = kFirstPlayTick; tick < kFirstPlayTick + kPlayFrames; ++tick) {
      const auto shot = support::ReadIndexedPng(dir.path / std::to_string(tick));
      if (!shot || shot->width != 320 || shot->height != 200 || shot->palette.size() != 768) std::abort();
      auto m = std::make_unique<Machine>();
      m->mode = 19;
      std::memcpy(m->display, shot->pixels.data(), 320 * 200);
      for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
          m->dac[i][c] = shot->palette[static_cast<size_t>(i * 3 + c)] >> 2;  // 8 bits back to 6
      taken.push_back(std::move(m));
    }
    return taken;
  }();
  return frames;
}

// ---- Outputs ----

void StartVideo() {
  static const bool started = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }();
  if (!started) std::abort();
}

struct Window {
  Window(int width, int height) {
    StartVideo();
    window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_HIDDEN);
    presenter = platform::sdl::MakeSurfacePresenter(window, {});
  }
  ~Window() {
    presenter.reset();
    SDL_DestroyWindow(window);
  }
  SDL_Window* window;
  std::unique_ptr<platform::sdl::Presenter> presenter;
};

struct SoftwareRenderer {
  SoftwareRenderer(int width, int height)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer(SDL_CreateSoftwareRenderer(surface)),
        presenter(platform::sdl::MakeTexturePresenter(renderer, {})) {}
  ~SoftwareRenderer() {
    presenter.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  SDL_Surface* surface;
  SDL_Renderer* renderer;
  std::unique_ptr<platform::sdl::Presenter> presenter;
};

void Label(benchmark::State& state, const char* what) {
  state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)) + " " + what);
}

// ---- The floors ----

// Every byte of the window, copied.
void BM_FloorWindowCopy(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0) * state.range(1)) * 4;
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  Label(state, "memcpy");
}

// The window's rectangles that each play frame changes, copied: what the
// surface path hands to the display for the same frames.
void BM_FloorPlayRows(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const auto& frames = PlayFrames();
  std::vector<uint32_t> from(static_cast<size_t>(width) * height, 1), to(from.size());
  std::vector<std::vector<Rect>> rects;
  platform::FrameRenderer renderer(platform::kArgb8888);
  for (const auto& m : frames) rects.push_back(renderer.Render(*m, true, false, to.data(), width, width, height, {}));
  rects[0] =
      renderer.Render(*frames[0], true, false, to.data(), width, width, height, {});  // from the last, as the loop goes
  size_t i = 0, rows = 0, pixels = 0;
  for (auto _ : state) {
    for (const Rect& r : rects[i]) {
      for (int y = r.y; y < r.y + r.h; ++y) {
        const size_t at = static_cast<size_t>(y) * width + r.x;
        std::memcpy(to.data() + at, from.data() + at, static_cast<size_t>(r.w) * 4);
      }
      rows += static_cast<size_t>(r.h);
      pixels += static_cast<size_t>(r.w) * r.h;
    }
    benchmark::ClobberMemory();
    i = (i + 1) % frames.size();
  }
  state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
  state.counters["pixels"] = benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kAvgIterations);
  Label(state, "memcpy of the play frames' rectangles");
}

// ---- Presents ----

// A fade step every refresh: the DAC changes, so the whole picture is drawn.
void BM_PresentFullFrame(benchmark::State& state) {
  Window out(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Machine m = *PlayFrames()[0];
  for (auto _ : state) {
    m.dac[17][0] ^= 1;
    benchmark::DoNotOptimize(out.presenter->Present(m, true, false));
  }
  Label(state, "surface path");
}

void BM_PresentFullFrameTexture(benchmark::State& state) {
  SoftwareRenderer out(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Machine m = *PlayFrames()[0];
  for (auto _ : state) {
    m.dac[17][0] ^= 1;
    benchmark::DoNotOptimize(out.presenter->Present(m, true, false));
  }
  Label(state, "texture path, software renderer");
}

// The demo's play refreshes one after another (and from the last back to the first).
void BM_PresentPlay(benchmark::State& state) {
  Window out(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const auto& frames = PlayFrames();
  for (const auto& m : frames) out.presenter->Present(*m, true, false);
  size_t i = 0, presented = 0, rects = 0;
  for (auto _ : state) {
    presented += out.presenter->Present(*frames[i], true, false);
    rects += out.presenter->Updated().size();
    i = (i + 1) % frames.size();
  }
  state.counters["presented"] = benchmark::Counter(static_cast<double>(presented), benchmark::Counter::kAvgIterations);
  state.counters["rects"] = benchmark::Counter(static_cast<double>(rects), benchmark::Counter::kAvgIterations);
  Label(state, "surface path");
}

void BM_PresentPlayTexture(benchmark::State& state) {
  SoftwareRenderer out(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const auto& frames = PlayFrames();
  for (const auto& m : frames) out.presenter->Present(*m, true, false);
  size_t i = 0;
  for (auto _ : state) {
    out.presenter->Present(*frames[i], true, false);
    i = (i + 1) % frames.size();
  }
  Label(state, "texture path, software renderer");
}

// A menu that waits: nothing changed, nothing drawn.
void BM_PresentUnchanged(benchmark::State& state) {
  Window out(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const Machine& m = *PlayFrames()[0];
  out.presenter->Present(m, true, false);
  for (auto _ : state) benchmark::DoNotOptimize(out.presenter->Present(m, true, false));
  Label(state, "surface path");
}

// The text screen's cursor blinking: one cell redrawn.
void BM_PresentTextBlink(benchmark::State& state) {
  Window out(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  auto m = std::make_unique<Machine>();
  for (int r = 0; r < host::kTextRows; ++r)
    for (int c = 0; c < host::kTextColumns; ++c) m->text[r][c] = host::TextCell{static_cast<uint8_t>(r * 80 + c), 11};
  m->cursorRow = 12, m->cursorColumn = 40;
  bool cursor = false;
  for (auto _ : state) benchmark::DoNotOptimize(out.presenter->Present(*m, cursor = !cursor, false));
  Label(state, "surface path");
}

#define WINDOW_SIZES Args({640, 480})->Args({960, 720})->Args({1920, 1080})->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_FloorWindowCopy)->WINDOW_SIZES;
BENCHMARK(BM_PresentFullFrame)->WINDOW_SIZES;
BENCHMARK(BM_PresentFullFrameTexture)->WINDOW_SIZES;
BENCHMARK(BM_FloorPlayRows)->WINDOW_SIZES;
BENCHMARK(BM_PresentPlay)->WINDOW_SIZES;
BENCHMARK(BM_PresentPlayTexture)->WINDOW_SIZES;
BENCHMARK(BM_PresentUnchanged)->Args({960, 720})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentTextBlink)->Args({960, 720})->Unit(benchmark::kMicrosecond);

}  // namespace
