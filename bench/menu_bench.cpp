// The window's menu: what opening it (or moving its cursor) costs the frame
// renderer at the window's sizes, and what listing the saved slots costs, each
// slot read and checked and its picture read as the list shows it. Beside them
// the split timer's corner: a play frame with it and without.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/keys.h"
#include "host/machine.h"
#include "platform/live/menu.h"
#include "platform/picture/frame.h"
#include "platform/picture/png.h"
#include "platform/picture/thumbnail.h"
#include "platform/run.h"
#include "platform/session/records.h"
#include "platform/session/slot_picture.h"
#include "platform/session/state.h"

namespace {

// A whole picture of the menu over a play frame: the first one when the menu
// opens, and every one after a move of its cursor.
void BM_MenuPicture(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  auto m = std::make_unique<host::Machine>();
  m->mode = 19;
  for (int i = 0; i < 320 * 200; ++i) m->display[i] = static_cast<uint8_t>(i * 7 + i / 320);
  for (int i = 0; i < 256; ++i) m->dac[i][0] = m->dac[i][1] = m->dac[i][2] = static_cast<uint8_t>(i / 4);
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  platform::FrameRenderer frame(platform::kArgb8888);
  platform::Menu menu(1);
  menu.Open();
  for (auto _ : state) {
    menu.Press(platform::MenuInput::Down);
    const platform::MenuPicture picture = menu.Picture();
    benchmark::DoNotOptimize(frame.Render(*m, false, true, out.data(), w, w, h, {}, {}, nullptr, &picture));
  }
}
BENCHMARK(BM_MenuPicture)->Args({960, 720})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// A play frame as the window draws it, a worm's few pixels moved, without the
// split timer (0) and with it (1) at its worst: a new text every frame, where
// play changes it every seventh.
void BM_PlayFrameSplitTimer(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const bool timer = state.range(2) != 0;
  auto m = std::make_unique<host::Machine>();
  m->mode = 19;
  for (int i = 0; i < 320 * 200; ++i) m->display[i] = static_cast<uint8_t>(i * 7 + i / 320);
  for (int i = 0; i < 256; ++i) m->dac[i][0] = m->dac[i][1] = m->dac[i][2] = static_cast<uint8_t>(i / 4);
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  platform::FrameRenderer frame(platform::kArgb8888);
  frame.Render(*m, false, false, out.data(), w, w, h, {});
  uint32_t frames = 0;
  for (auto _ : state) {
    ++frames;
    const int at = static_cast<int>(frames % 180) + 10;
    for (int y = 100; y < 103; ++y)
      for (int x = at; x < at + 3; ++x) m->display[y * 320 + x] ^= 0x55;
    if (timer) frame.SetCorner(platform::SplitTimerText({true, 3, frames, 2790}));
    benchmark::DoNotOptimize(frame.Render(*m, false, false, out.data(), w, w, h, {}));
  }
}
BENCHMARK(BM_PlayFrameSplitTimer)
    ->Args({960, 720, 0})
    ->Args({960, 720, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kMicrosecond);

// The Load state screen's list: `range(0)` slots of 2000 key events each (a
// few minutes of play), every one read, parsed and checked, each with its
// picture of a play frame beside it, read and unpacked.
void BM_MenuSlotList(benchmark::State& state) {
  char dir[] = "/tmp/quorvane-menu-bench-XXXXXX";
  if (!mkdtemp(dir)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  setenv("XDG_DATA_HOME", dir, 1);
  platform::Config config;
  config.dataDir = QUORVANE_BENCH_DATA;
  platform::Configure(config);
  std::vector<platform::ScriptAction> events;
  for (uint64_t i = 0; i < 2000; ++i)
    events.push_back(
        {i * 10, i % 2 ? platform::ScriptAction::KeyUp : platform::ScriptAction::KeyDown, false, host::keys::Left});
  const std::string text =
      platform::FormatState({12, 0, 0, 0}, 0, events, 20000, 0x1234, platform::DataFingerprint(QUORVANE_BENCH_DATA));
  std::string why;
  auto m = std::make_unique<host::Machine>();
  m->mode = 19;
  for (int i = 0; i < 320 * 200; ++i) m->display[i] = static_cast<uint8_t>(i * 7 + i / 320);
  for (int i = 0; i < 256; ++i) m->dac[i][0] = m->dac[i][1] = m->dac[i][2] = static_cast<uint8_t>(i / 4);
  const std::vector<uint8_t> png = platform::EncodeSlotPicture(platform::MakeThumbnail(*m), {"play", 3, 1230, 1});
  for (int64_t i = 0; i < state.range(0); ++i)
    if (const auto slot = platform::SaveStateSlot(platform::StatesDirectory(), text, &why))
      platform::WriteFileBytes(platform::SlotPictureFile(slot->file.string()), png);
  size_t listed = 0;
  for (auto _ : state) {
    const std::vector<platform::CheckedSlot> slots = platform::CheckedStateSlots();
    listed = slots.size();
    if (!slots.empty() && !slots.front().refused.empty()) state.SkipWithError(slots.front().refused.c_str());
    for (const platform::CheckedSlot& c : slots)
      if (!platform::ReadSlotPicture(platform::SlotPictureFile(c.slot.file.string())).picture)
        state.SkipWithError("a slot's picture did not read back");
  }
  state.counters["slots"] = static_cast<double>(listed);
  std::filesystem::remove_all(dir);
  unsetenv("XDG_DATA_HOME");
}
BENCHMARK(BM_MenuSlotList)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
