// Live key events replay exactly: a session whose keys come from a live backend
// at arbitrary moments within refreshes, recorded, then replayed headless from
// its recording, gives the same hash at every refresh and the same text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "e2e/fixtures.h"
#include "e2e/spawn.h"
#include "game/menu.h"
#include "gfx/screen.h"
#include "platform/run.h"
#include "support/harness.h"

namespace {

using host::KeyCode;
namespace keys = host::keys;

struct KeyEvent {
  uint64_t at;  // the moment it reaches the backend, in host time units
  KeyCode key;
  bool down;
  bool repeat = false;  // a typematic repeat, as a live backend marks it
};

// A live backend without a real clock: it hands over every event whose moment
// has come at each Poll it is asked for, and closes the window at `quitTick`.
class StormBackend final : public platform::Backend {
 public:
  StormBackend(std::vector<KeyEvent> events, uint64_t quitTick) : events_(std::move(events)), quitTick_(quitTick) {}
  bool Live() const override { return true; }
  void Poll() override {
    while (next_ < events_.size() && events_[next_].at <= host::Now()) {
      host::DeliverKey(events_[next_].key, events_[next_].down, -1, events_[next_].repeat);
      ++next_;
    }
    if (host::Tick() >= quitTick_) platform::RequestQuit(platform::Ending::Window);
  }

 private:
  std::vector<KeyEvent> events_;
  size_t next_ = 0;
  uint64_t quitTick_;
};

// A game from the title through a storm of keys in play to the results and back
// to the menu. Storm keys fall anywhere within their refresh, half of them in
// its first two scan lines (the retrace, where the play loop waits); many are
// pressed and released within one refresh.
std::vector<KeyEvent> Session(unsigned seed, uint64_t& quitTick) {
  std::mt19937 random(seed);
  constexpr uint64_t kRefresh = host::kUnitsPerRefresh;
  auto within = [&] { return random() % 2 ? random() % host::kRetraceUnits : random() % kRefresh; };
  std::vector<KeyEvent> events;
  auto press = [&](uint64_t tick, KeyCode key, uint64_t ticks) {
    events.push_back({tick * kRefresh + within(), key, true});
    events.push_back({(tick + ticks) * kRefresh + within(), key, false});
  };
  press(5, keys::Space, 1);    // past the title
  press(210, keys::Enter, 1);  // a new game
  press(270, keys::Enter, 2);  // out of the level's intro
  const KeyCode storm[] = {keys::Left, keys::Right, keys::Up, keys::Down, keys::Left, keys::Right, keys::Esc};
  for (int i = 0; i < 120; ++i) {
    const uint64_t tick = 275 + random() % 150;
    const KeyCode key = storm[random() % std::size(storm)];
    // Both edges in one refresh, in either order of moments within it.
    if (random() % 2) {
      uint64_t a = within(), b = within();
      if (a > b) std::swap(a, b);
      events.push_back({tick * kRefresh + a, key, true});
      events.push_back({tick * kRefresh + b, key, false});
    } else {
      press(tick, key, 1 + random() % 6);
    }
  }
  press(430, keys::Esc, 3);
  press(830, keys::Space, 1);
  press(860, keys::Space, 1);
  quitTick = 950;
  std::stable_sort(events.begin(), events.end(), [](const KeyEvent& a, const KeyEvent& b) { return a.at < b.at; });
  return events;
}

// The program with the storm backend in a child process (the game's state is
// the process's own), recording and logging hashes into `dir`.
support::Run RunLive(std::vector<KeyEvent> events, uint64_t quitTick, const support::TempDir& dir) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen((dir.path / "live.out").c_str(), "w", stdout)) _exit(127);
    platform::Config config;
    config.dataDir = config.startDir = dir.path.string();
    config.clock = host::TimeOfDay{8, 30, 0, 0};
    config.record = "live.rec";
    config.hashLog = "live.hash";
    gfx::InitGraphics();
    platform::Configure(config);
    platform::Start(std::make_unique<StormBackend>(std::move(events), quitTick));
    int code = 0;
    try {
      game::RunProgram();
    } catch (const host::ProcessExit& stop) {
      code = stop.code;
    }
    _exit(platform::Finish(code));
  }
  support::Run run;
  run.exitCode = spawn::AwaitEnd(pid, std::chrono::seconds(120));
  run.out = support::ReadFile(dir.path / "live.out");
  return run;
}

// The refresh at which a replay's hash log parts from the live run's.
long PartsAt(const std::string& liveHashes, const std::string& replayHashes) {
  size_t i = 0;
  while (i < liveHashes.size() && i < replayHashes.size() && liveHashes[i] == replayHashes[i]) ++i;
  return std::count(liveHashes.begin(), liveHashes.begin() + static_cast<long>(i), '\n');
}

TEST(LiveInput, AStormOfKeysWithinRefreshesReplaysHashForHash) {
  int scored = 0;
  for (const char* ini : {"1 0 0 0\r\n", "0\r\n"}) {  // retrace sync on, and off (a timed pause per frame)
    for (unsigned seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(testing::Message() << "QUORVA.INI " << ini << "seed " << seed);
      const support::RunOptions data = fixtures::Fixtures(ini);
      support::TempDir live;
      support::PutDataSet(data, live);
      uint64_t quitTick = 0;
      std::vector<KeyEvent> events = Session(seed, quitTick);
      const support::Run first = RunLive(events, quitTick, live);
      ASSERT_EQ(first.exitCode, 0);
      if (first.out.find("Your Score: ") != std::string::npos) ++scored;

      support::RunOptions replay = data;
      replay.extraArgs = {"--hash-log", "replay.hash"};
      support::TempDir again;
      const std::string recording = support::ReadFile(live.path / "live.rec");
      const support::Run second = support::RunQuorvane(recording, replay, again);
      EXPECT_EQ(second.exitCode, 0) << second.err;
      EXPECT_EQ(second.out, first.out);
      const std::string liveHashes = support::ReadFile(live.path / "live.hash");
      const std::string replayHashes = support::ReadFile(again.path / "replay.hash");
      ASSERT_FALSE(liveHashes.empty());
      EXPECT_TRUE(replayHashes == liveHashes)
          << "the replay parts from the live run at tick " << PartsAt(liveHashes, replayHashes);
    }
  }
  // The sessions reach the results text, so the comparison covers it.
  EXPECT_GT(scored, 0);
}

// Browsers on some systems send auto-repeats of a held CapsLock or NumLock.
// The BIOS toggles a lock on a fresh press only, so the recording must keep
// the repeats' mark: replayed as fresh presses they would toggle the locks
// again, and the code typed on the keypad and with CapsLock would differ.
TEST(LiveInput, AutoRepeatedLockKeysReplayAsRepeats) {
  constexpr uint64_t kRefresh = host::kUnitsPerRefresh;
  std::vector<KeyEvent> events;
  auto at = [&](uint64_t tick, KeyCode key, bool down, bool repeat = false) {
    events.push_back({tick * kRefresh + kRefresh / 3, key, down, repeat});
  };
  auto press = [&](uint64_t tick, KeyCode key) {
    at(tick, key, true);
    at(tick + 1, key, false);
  };
  auto held = [&](uint64_t tick, KeyCode lock) {  // down, three repeats, up
    at(tick, lock, true);
    for (uint64_t r = 1; r <= 3; ++r) at(tick + r, lock, true, true);
    at(tick + 4, lock, false);
  };
  press(5, keys::Space);    // past the title
  press(166, keys::Down);   // to the code entry
  press(172, keys::Enter);  // into it
  held(190, keys::CapsLock);
  press(196, *host::FindKey("q"));
  held(200, keys::NumLock);
  uint64_t tick = 206;
  for (const char* digit : {"Kp2", "Kp9", "Kp0", "Kp7"}) press(tick += 2, *host::FindKey(digit));
  const support::RunOptions data;
  support::TempDir live;
  support::PutDataSet(data, live);
  const uint64_t quitTick = 300;
  const support::Run first = RunLive(events, quitTick, live);
  ASSERT_EQ(first.exitCode, 0);
  const std::string recording = support::ReadFile(live.path / "live.rec");
  EXPECT_NE(recording.find("repeat CapsLock\n"), std::string::npos) << recording;
  EXPECT_NE(recording.find("repeat NumLock\n"), std::string::npos) << recording;

  support::RunOptions replay = data;
  replay.extraArgs = {"--hash-log", "replay.hash"};
  support::TempDir again;
  EXPECT_EQ(support::RunQuorvane(recording, replay, again).exitCode, 0);
  const std::string liveHashes = support::ReadFile(live.path / "live.hash");
  const std::string replayHashes = support::ReadFile(again.path / "replay.hash");
  ASSERT_FALSE(liveHashes.empty());
  EXPECT_TRUE(replayHashes == liveHashes)
      << "the replay parts from the live run at tick " << PartsAt(liveHashes, replayHashes);
}

}  // namespace
