// Restoring a save state in the process, as F9 in the window and the page's
// Load state do: the program started again on the state's key events, replayed
// flat out to its end, where its hash is checked. States after 1, 10 and 60
// minutes of play, from the bundled demo's games played over and over (each
// round a level-2 game, a level-3 game, a pickup run and a completed level).
//
// BM_RestoreState loads the state into a run of its own (a state from a file,
// --load-state): no checkpoint lies on its way, it replays from power-on.
// BM_RestoreInSession loads it in the session that saved it, half a minute of
// play later (F9 after F5, or a rewind's release): the replay goes on from the
// latest checkpoint before the state.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/menu.h"
#include "host/machine.h"
#include "platform/run.h"
#include "platform/session/script.h"
#include "program.h"

namespace {

constexpr double kTicksPerMinute = host::kRefreshesPerSecond * 60;

// A headless backend that does something at every refresh's poll (where a live
// backend's F9 would) and keeps the notices it is shown.
class Probe final : public platform::Backend {
 public:
  std::function<void()> atPoll;
  std::vector<std::string>* notices = nullptr;  // outlives the probe, which the run's end destroys
  bool Live() const override { return false; }
  void Poll() override { atPoll(); }
  void Notice(std::string_view line) override {
    if (notices) notices->emplace_back(line);
  }
};

// Runs the program in this process on `script`, through main()'s loop, after
// powering everything on afresh.
void RunHere(platform::Script script, std::unique_ptr<Probe> probe) {
  platform::Config config;
  config.dataDir = QUORVANE_BENCH_DATA;
  config.script = std::move(script);
  config.clock = config.script.clock;
  config.language = config.script.language.value_or(0);
  RunFromPowerOn(std::move(config), std::move(probe));
}

// The demo up to the menu after its title, then its games from that menu back
// to it, over and over for `minutes`.
platform::Script LongPlay(int minutes) {
  std::ifstream in(std::string(QUORVANE_BENCH_SOURCE) + "/data/demo.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Lines 5-8: the clock, the title left; 9-5672: the menu to the menu again.
  std::string head, round, text;
  for (size_t i = 4; i < 8 && i < lines.size(); ++i) head += lines[i] + "\n";
  for (size_t i = 8; i < 5672 && i < lines.size(); ++i) round += lines[i] + "\n";
  text = head;
  const platform::Script once = platform::ParseScript(head + round, "round");
  const uint64_t want = static_cast<uint64_t>(minutes * kTicksPerMinute);
  for (uint64_t at = 0; at < want; at += once.endTick) text += round;
  return platform::ParseScript(text + "wait 100000\n", "long play");
}

// The states of LongPlay at 1, 10 and 60 minutes, by minutes.
const std::map<int, std::string>& States() {
  static const std::map<int, std::string> states = [] {
    std::map<int, std::string> taken;
    auto probe = std::make_unique<Probe>();
    probe->atPoll = [&taken] {
      for (int minutes : {1, 10, 60})
        if (host::Tick() == static_cast<uint64_t>(minutes * kTicksPerMinute)) taken[minutes] = platform::CurrentState();
      if (taken.size() == 3) platform::RequestQuit();
    };
    RunHere(LongPlay(61), std::move(probe));
    return taken;
  }();
  return states;
}

// A load of `text` (a state ending at `endTick`) in a run of `session`, at its
// refresh `loadAt`: the time from the load to the first refresh after the
// state's end, the program going on live from there.
struct Load {
  double seconds = -1;  // -1: the state did not load (`notice` says why)
  std::string notice;
  uint64_t replayed = 0;   // the refreshes replayed: from the checkpoint, or from power-on
  size_t checkpoints = 0;  // kept at the load
};
Load TimeLoad(platform::Script session, uint64_t loadAt, const std::string& text, uint64_t endTick) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point loaded{}, restored{};
  bool asked = false;
  Load load;
  std::vector<std::string> notices;
  auto probe = std::make_unique<Probe>();
  probe->notices = &notices;
  probe->atPoll = [&] {
    if (!asked && host::Tick() >= loadAt) {
      asked = true;
      load.checkpoints = platform::KeptCheckpoints().Kept().size();
      loaded = Clock::now();
      platform::LoadStateText(text, "bench");
    } else if (asked && host::Tick() >= endTick && restored == Clock::time_point{}) {
      restored = Clock::now();
      load.replayed = endTick - platform::LastRestoreStart();
      platform::RequestQuit();
    }
  };
  RunHere(std::move(session), std::move(probe));
  if (restored == Clock::time_point{} || notices != std::vector<std::string>{"Loaded bench"}) {
    load.notice = notices.empty() ? std::string("no notice") : notices.back();
    return load;
  }
  load.seconds = std::chrono::duration<double>(restored - loaded).count();
  return load;
}

// Arg: the state's minutes of play, loaded into a run of its own as it begins.
void BM_RestoreState(benchmark::State& state) {
  const auto found = States().find(static_cast<int>(state.range(0)));
  if (found == States().end()) {
    state.SkipWithError("the long play ended before the state");
    return;
  }
  const std::string& text = found->second;
  const uint64_t endTick = platform::ParseScript(text, "state").state->endTick;
  for (auto _ : state) {
    const Load load = TimeLoad(platform::ParseScript("wait 100000000\n", "idle"), 0, text, endTick);
    if (load.seconds < 0) {
      state.SkipWithError(("the state did not load: " + load.notice).c_str());
      return;
    }
    state.SetIterationTime(load.seconds);
  }
  state.counters["ticks"] = static_cast<double>(endTick);
}
BENCHMARK(BM_RestoreState)->Arg(1)->Arg(10)->Arg(60)->UseManualTime()->Unit(benchmark::kMillisecond);

// Arg: the state's minutes of play. The session that saved it plays on for
// half a minute after it, then loads it.
void BM_RestoreInSession(benchmark::State& state) {
  const int minutes = static_cast<int>(state.range(0));
  const auto found = States().find(minutes);
  if (found == States().end()) {
    state.SkipWithError("the long play ended before the state");
    return;
  }
  const std::string& text = found->second;
  const uint64_t endTick = platform::ParseScript(text, "state").state->endTick;
  const uint64_t loadAt = endTick + static_cast<uint64_t>(kTicksPerMinute / 2);
  Load load;
  for (auto _ : state) {
    load = TimeLoad(LongPlay(minutes + 1), loadAt, text, endTick);
    if (load.seconds < 0) {
      state.SkipWithError(("the state did not load: " + load.notice).c_str());
      return;
    }
    state.SetIterationTime(load.seconds);
  }
  state.counters["ticks"] = static_cast<double>(endTick);
  state.counters["replayed"] = static_cast<double>(load.replayed);
  state.counters["checkpoints"] = static_cast<double>(load.checkpoints);
  // What one checkpoint holds: the machine, and the program's memory (its two
  // pages and the font among it).
  state.counters["checkpoint_bytes"] = static_cast<double>(sizeof(platform::Checkpoint) + sizeof(game::ProgramMemory));
}
BENCHMARK(BM_RestoreInSession)->Arg(1)->Arg(10)->Arg(60)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// The parsed form of a state of 4 194 304 key edges, the most a script may
// hold (two million characters typed, one a tick, about 8 hours): the time to
// parse it and the heap it takes, per event.
void BM_ParseLargestState(benchmark::State& state) {
  std::string text = "state-version 1\nstate-data 0000000000000000\nclock 12:00:00.00\n";
  const uint64_t endTick = platform::kMaxScriptActions / 2;  // a press and a release a character
  for (size_t typed = 0; typed < endTick; typed += 1000)
    text += "type " + std::string(std::min<size_t>(1000, endTick - typed), 'a') + "\n";
  text += "state-end " + std::to_string(endTick) + " 0000000000000000\n";
  double heapPerEvent = 0;
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
    const platform::Script script = platform::ParseScript(text, "state");
    const size_t after = mallinfo2().uordblks + mallinfo2().hblkhd;
    heapPerEvent = static_cast<double>(after - before) / static_cast<double>(script.actions.size());
    benchmark::DoNotOptimize(script.actions.data());
  }
  state.counters["events"] = static_cast<double>(platform::kMaxScriptActions);
  state.counters["heap_bytes_per_event"] = heapPerEvent;
}
BENCHMARK(BM_ParseLargestState)->Iterations(3)->Unit(benchmark::kMillisecond);
