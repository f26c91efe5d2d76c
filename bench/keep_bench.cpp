// What a live refresh costs its bookkeeping of the picture, in play: the
// rewind ring keeping the refresh, and the window's source picture finding
// what changed since its last take, by comparing the page itself (Arg 0) or
// told by the ring (Arg 1); and the ring's keep alone. Beside them, the state
// hash of one picture, which a refresh no longer takes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "platform/live/rewind.h"
#include "platform/picture/frame.h"
#include "platform/picture/screenshot.h"

namespace {

// A busy play picture, and a worm's step: its head a few pixels on, its tail
// wiped behind it, the score's digits now and then.
std::unique_ptr<host::Machine> PlayPicture() {
  auto m = std::make_unique<host::Machine>();
  m->mode = 0x13;
  for (size_t i = 0; i < host::kScreenBytes; ++i) m->display[i] = static_cast<uint8_t>((i / 320 + i % 320) % 37 + 60);
  for (int i = 0; i < 256; ++i)
    m->dac[i][0] = static_cast<uint8_t>(i >> 2), m->dac[i][1] = static_cast<uint8_t>(i & 63);
  return m;
}

void Step(host::Machine& m, uint64_t tick) {
  const size_t head = 40 * 320 + (tick * 3) % (120 * 320), tail = 160 * 320 + (tick * 5) % (30 * 320);
  for (size_t row = 0; row < 3; ++row) {
    std::memset(m.display + head + row * 320, static_cast<int>(tick), 4);
    std::memset(m.display + tail + row * 320, 0, 4);
  }
  if (tick % 10 == 0) std::memset(m.display + 4 * 320 + 280, static_cast<int>(tick / 10), 8);
}

void BM_RefreshKeep(benchmark::State& state) {
  const bool told = state.range(0) != 0;
  auto m = PlayPicture();
  platform::FrameRing ring;
  platform::SourcePicture picture(platform::kArgb8888);
  uint64_t tick = 1;
  for (auto _ : state) {
    Step(*m, tick);
    ring.Keep(tick, *m);
    benchmark::DoNotOptimize(picture.Capture(*m, false, false, told ? &ring : nullptr));
    ++tick;
  }
}
BENCHMARK(BM_RefreshKeep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RingKeep(benchmark::State& state) {
  auto m = PlayPicture();
  platform::FrameRing ring;
  uint64_t tick = 1;
  for (auto _ : state) {
    Step(*m, tick);
    ring.Keep(tick, *m);
    ++tick;
  }
}
BENCHMARK(BM_RingKeep)->Unit(benchmark::kMicrosecond);

void BM_PictureHash(benchmark::State& state) {
  auto m = PlayPicture();
  for (auto _ : state) benchmark::DoNotOptimize(platform::PictureHash(*m));
}
BENCHMARK(BM_PictureHash)->Unit(benchmark::kMicrosecond);

}  // namespace
