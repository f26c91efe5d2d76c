// live_probe.h — a live backend with no window for the in-process tests: the
// live core on a clock of the test's own, the player's keys pressed where the
// test says, and what the backend was shown kept where the test reads it after
// the run (which destroys the backend).
//
// Usage:
//   Shown shown;
//   auto live = std::make_unique<LiveProbe>(shown);
//   live->atPoll = [&](LiveProbe& p, uint64_t tick) { if (tick == 3000) p.Key("F8", true); };
//   live->during = [&](LiveProbe& p) { ... };   // at every wait of a held machine
//   live->atReplay = [&](LiveProbe& p, uint64_t done, uint64_t total) { p.Key("Esc", true); };  // as a restore replays
//   RunFromPowerOn(config, std::move(live));
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/keys.h"
#include "host/machine.h"
#include "platform/backend.h"
#include "platform/live/live_core.h"

// What the live backend was shown: the last kept picture of a rewind, its
// refresh and hash, when each went out, the notices, and what each look up
// from a restore's replay said.
struct Shown {
  std::unique_ptr<host::Machine> picture;
  uint64_t tick = 0, hash = 0;
  std::vector<double> at;
  std::vector<std::string> notices;
  struct Replay {
    std::string progress;
    uint64_t done, total;
  };
  std::vector<Replay> replays;
};

class LiveProbe final : public platform::Backend {
 public:
  // `watch`: the core of a watch (LiveCore::Options::watch).
  explicit LiveProbe(Shown& shown, bool watch = false)
      : shown(shown),
        core(
            {false, platform::FramePacing::DosRate, 1.0 / 64, 1.0 / 8, false, watch},
            [](host::KeyCode key, bool down, int character, bool repeat) {
              host::DeliverKey(key, down, character, repeat);
            },
            [this] { return now; }) {
    core.OnRewind(platform::RewindTo, platform::TimelineLine, platform::CanRewindInto);
  }
  bool Live() const override { return true; }
  void Refresh(uint64_t tick) override {
    Hooks hooks{*this};
    core.Refresh(tick, hooks);
  }
  void Poll() override {
    if (atPoll) atPoll(*this, host::Tick());
    core.EndOfEvents();
  }
  void Notice(std::string_view line) override { shown.notices.emplace_back(line); }
  void Replaying(std::string_view progress, uint64_t done, uint64_t total) override {
    core.Replaying();
    shown.replays.push_back({std::string(progress), done, total});
    if (atReplay) atReplay(*this, done, total);
  }
  void Restored(const std::set<host::KeyCode>& down) override { core.Restored(down); }
  // A key of the player's, and what the window would do with it.
  void Key(std::string_view name, bool down) {
    const platform::KeyAction action = core.OnKey({*host::FindKey(name), down, -1, false, false, now});
    if (action == platform::KeyAction::CancelLoad) platform::CancelLoad();
    if (action == platform::KeyAction::LeaveWatch) platform::RequestQuit(platform::Ending::Window);
  }

  struct Hooks {
    LiveProbe& p;
    bool Present(bool) { return true; }
    void Sleep(double until) { p.now = until; }
    void Wait(double seconds) {
      p.now += seconds;
      if (p.during) p.during(p);
    }
    bool Stopping() const { return platform::RestartPending() || platform::QuitRequested(); }
    void ShowFrame(const host::Machine& picture, uint64_t tick, double) {
      p.shown.picture = std::make_unique<host::Machine>(picture);
      p.shown.tick = tick;
      p.shown.hash = p.core.Frames().ShownHash();
      p.shown.at.push_back(p.now);
    }
  };

  Shown& shown;
  double now = 1000;
  platform::LiveCore core;
  std::function<void(LiveProbe&, uint64_t tick)> atPoll;
  std::function<void(LiveProbe&)> during;
  std::function<void(LiveProbe&, uint64_t done, uint64_t total)> atReplay;
};
