// The rewind in the process, through the live core on a clock of the test's
// own: held F8 shows the kept refreshes backwards, the picture shown is the
// machine's at that refresh, and after the release the run is exactly a
// replay of the kept timeline, whose recording replays to its hash log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

#include "e2e/live_probe.h"
#include "e2e/run_here.h"
#include "game/menu.h"
#include "game/state.h"
#include "host/machine.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/live/live_core.h"
#include "program.h"
#include "support/harness.h"

namespace {

using host::Machine;

// A headless backend that looks at the machine at the start of one refresh.
class Probe final : public platform::Backend {
 public:
  std::function<void(uint64_t tick)> atRefresh;
  bool Live() const override { return false; }
  void Poll() override {
    if (atRefresh) atRefresh(host::Tick());
  }
};

bool SamePicture(const Machine& a, const Machine& b) {
  return a.mode == b.mode && std::memcmp(a.display, b.display, sizeof a.display) == 0 &&
         std::memcmp(a.dac, b.dac, sizeof a.dac) == 0 && std::memcmp(a.text, b.text, sizeof a.text) == 0 &&
         a.cursorRow == b.cursorRow && a.cursorColumn == b.cursorColumn && a.cursorVisible == b.cursorVisible;
}

// The recording replayed headless, up to the log's length, gives the log.
void ExpectRecordingReplays(const InProcess& got, const std::vector<std::string>& log) {
  support::TempDir replayDir;
  platform::Config replay;
  replay.script = platform::ParseScript(got.record, "record.txt");
  auto upTo = std::make_unique<Probe>();
  upTo->atRefresh = [&](uint64_t tick) {
    if (tick > log.size()) platform::RequestQuit();
  };
  const InProcess again = RunHere(replay, std::move(upTo), replayDir);
  const std::vector<std::string> replayed = Lines(again.hashes);
  ASSERT_GE(replayed.size(), log.size());
  for (size_t i = 0; i < log.size(); ++i) ASSERT_EQ(log[i], replayed[i]) << "line " << i + 1;
}

TEST(Rewind, ALetGoRewindIsAReplayOfTheKeptTimelineToTheRefreshShown) {
  struct Case {
    const char* what;
    uint64_t pressAt;  // F8 goes down in this refresh
    int frames;        // and up after this many pictures backwards
    game::Screen screen;
  };
  const Case cases[] = {
      {"during play", 3000, 500, game::Screen::Play},
      {"back across a level's intro screen", 700, 450, game::Screen::Intro},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::TempDir dir;
    Shown shown;
    auto live = std::make_unique<LiveProbe>(shown);
    bool pressed = false;
    size_t ringFrames = 0, ringBytes = 0;
    uint64_t quitAt = 0;
    live->atPoll = [&](LiveProbe& p, uint64_t tick) {
      if (tick == c.pressAt && !pressed) {
        pressed = true;
        ringFrames = p.core.Frames().Frames();
        ringBytes = p.core.Frames().Bytes();
        p.Key("F8", true);
      }
      // The restored run's first refresh is the one shown.
      if (shown.picture && !p.core.Rewinding() && tick == shown.tick && quitAt == 0) quitAt = tick + 300;
      if (quitAt != 0 && tick >= quitAt) platform::RequestQuit();
    };
    live->during = [&](LiveProbe& p) {
      if (p.core.Rewinding() && shown.at.size() >= static_cast<size_t>(c.frames)) p.Key("F8", false);
    };
    const InProcess got = RunHere(Demo(), std::move(live), dir);
    EXPECT_EQ(got.code, 0);
    ASSERT_TRUE(shown.picture);
    const uint64_t shownTick = shown.tick;
    // Everything since the first refresh, or the last half minute of the demo, in a few MiB.
    EXPECT_EQ(ringFrames, std::min<size_t>(c.pressAt, platform::kRewindFrames));
    EXPECT_LT(ringBytes, size_t{8} << 20);
    EXPECT_EQ(shownTick, c.pressAt + 1 - c.frames);
    EXPECT_EQ(shown.notices, std::vector<std::string>{}) << "the restore came out";
    // At the VGA's rate: a picture every 1/70 s of the fake clock.
    const double seconds = shown.at.back() - shown.at.front();
    EXPECT_NEAR(seconds, (c.frames - 1) / host::kRefreshesPerSecond, 0.05);

    // The demo played straight, looked at where the rewind stopped.
    support::TempDir straightDir;
    auto headless = std::make_unique<Probe>();
    std::unique_ptr<Machine> there;
    game::Screen screen{};
    headless->atRefresh = [&](uint64_t tick) {
      if (tick != shownTick) return;
      there = std::make_unique<Machine>(host::GetMachine());
      screen = game::Showing;
    };
    const InProcess straight = RunHere(Demo(), std::move(headless), straightDir);
    ASSERT_TRUE(there);
    EXPECT_EQ(screen, c.screen);
    EXPECT_TRUE(SamePicture(*shown.picture, *there)) << "the shown picture is the machine's at tick " << shownTick;
    const std::vector<std::string> demo = Lines(straight.hashes), log = Lines(got.hashes);
    ASSERT_GT(demo.size(), shownTick + 300);
    EXPECT_EQ(log.size(), shownTick + 300);
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(shown.hash));
    EXPECT_NE(demo[shownTick - 1].find(hash), std::string::npos) << demo[shownTick - 1] << " kept as " << hash;
    // The kept timeline is the demo's up to the refresh shown, then goes its own way.
    for (uint64_t i = 0; i < shownTick; ++i) ASSERT_EQ(log[i], demo[i]) << "line " << i + 1;

    // The rewound run's recording replays to its hash log.
    support::TempDir replayDir;
    platform::Config replay;
    replay.script = platform::ParseScript(got.record, "record.txt");
    auto upTo = std::make_unique<Probe>();
    upTo->atRefresh = [&](uint64_t tick) {
      if (tick > log.size()) platform::RequestQuit();
    };
    const InProcess again = RunHere(replay, std::move(upTo), replayDir);
    const std::vector<std::string> replayed = Lines(again.hashes);
    ASSERT_GE(replayed.size(), log.size());
    for (size_t i = 0; i < log.size(); ++i) ASSERT_EQ(log[i], replayed[i]) << "line " << i + 1;
  }
}

// The menu's rewind has no key held: it runs back until Enter, which lets go
// at the picture shown as F8's release does, or Esc, which goes back to the
// newest and restores nothing. Its keys are never the program's.
TEST(Rewind, TheMenusRewindEndsWithEnterThereOrEscBack) {
  struct Case {
    const char* key;
    bool restored;
  };
  for (const Case& c : {Case{"Enter", true}, Case{"Esc", false}}) {
    SCOPED_TRACE(c.key);
    support::TempDir dir;
    Shown shown;
    auto live = std::make_unique<LiveProbe>(shown);
    bool started = false, ended = false;
    uint64_t quitAt = 0;
    live->atPoll = [&](LiveProbe& p, uint64_t tick) {
      if (tick == 3000 && !started) {
        started = true;
        p.core.StartRewind();
      }
      if (ended && quitAt == 0 && !p.core.Rewinding() && !platform::RestartPending()) quitAt = tick + 100;
      if (quitAt != 0 && tick >= quitAt) platform::RequestQuit();
    };
    live->during = [&](LiveProbe& p) {
      if (p.core.Rewinding() && shown.at.size() >= 200 && !ended) {
        ended = true;
        p.Key(c.key, true);
        p.Key(c.key, false);
      }
    };
    const InProcess got = RunHere(Demo(), std::move(live), dir);
    EXPECT_EQ(got.code, 0);
    ASSERT_TRUE(ended);
    const std::vector<std::string> log = Lines(got.hashes);
    // Enter: on from the refresh shown; Esc: on from where the rewind began.
    const uint64_t from = c.restored ? shown.tick : 3001;
    ASSERT_EQ(log.size(), from + 100);
    if (c.restored) EXPECT_EQ(shown.tick, 3001u - 200);
    // Up to there the demo's own, and for Esc all of it: its Esc never ended the game.
    const std::vector<std::string> demo =
        Lines(support::ReadFile(support::SourceDir() / "tests" / "e2e" / "demo.hashes"));
    for (size_t i = 0; i < (c.restored ? from : log.size()); ++i) ASSERT_EQ(log[i], demo[i]) << "line " << i + 1;
    ExpectRecordingReplays(got, log);
  }
}

// A rewind goes on from the latest checkpoint before the refresh shown; one
// whose copy of the program's memory has gone wrong (a byte of the font block,
// which no picture of the stretch shows) does not give back the machine the
// run had there. The release is refused as one whose picture came out
// otherwise would be, the bad checkpoint dropped, and the game put back from
// an earlier one goes on exactly as the demo.
TEST(Rewind, ARewindFromACheckpointThatComesOutOtherwiseIsRefusedAndTheGameGoesOnAsItWas) {
  const uint64_t pressAt = 3000;
  const int frames = 500;
  const uint64_t shownTick = pressAt + 1 - frames;
  support::TempDir dir;
  Shown shown;
  auto live = std::make_unique<LiveProbe>(shown);
  bool pressed = false;
  uint64_t spoiled = 0, quitAt = 0;
  live->atPoll = [&](LiveProbe& p, uint64_t tick) {
    if (tick == pressAt && !pressed) {
      pressed = true;
      for (const auto& kept : platform::KeptCheckpoints().Kept())
        if (kept->tick < shownTick) spoiled = kept->tick;
      for (const auto& kept : platform::KeptCheckpoints().Kept())
        if (kept->tick == spoiled) {
          uint8_t& byte = KeptProgramMemory(*kept).gfx.FontData.bytes[sizeof kept->machine.display % 4096];
          byte = static_cast<uint8_t>(~byte);
        }
      p.Key("F8", true);
    }
    if (!shown.notices.empty() && quitAt == 0) quitAt = tick + 300;
    if (quitAt != 0 && tick >= quitAt) platform::RequestQuit();
  };
  live->during = [&](LiveProbe& p) {
    if (p.core.Rewinding() && shown.at.size() >= static_cast<size_t>(frames)) p.Key("F8", false);
  };
  const InProcess got = RunHere(Demo(), std::move(live), dir);
  EXPECT_EQ(got.code, 0);
  ASSERT_GT(spoiled, 0u);
  ASSERT_EQ(shown.tick, shownTick);
  ASSERT_EQ(shown.notices.size(), 1u);
  EXPECT_TRUE(std::regex_match(
      shown.notices[0], std::regex("Can't load the rewound refresh: the checkpoint at tick " + std::to_string(spoiled) +
                                   " comes out as [0-9a-f]{16}, not [0-9a-f]{16}")))
      << shown.notices[0];
  EXPECT_LT(platform::LastRestoreStart(), spoiled) << "the game was put back from the spoiled checkpoint";
  // The game as it was: the demo's log, line for line, to where the run stopped.
  const std::vector<std::string> demo =
      Lines(support::ReadFile(support::SourceDir() / "tests" / "e2e" / "demo.hashes"));
  const std::vector<std::string> log = Lines(got.hashes);
  ASSERT_GT(log.size(), pressAt);
  ASSERT_LE(log.size(), demo.size());
  for (size_t i = 0; i < log.size(); ++i) ASSERT_EQ(log[i], demo[i]) << "line " << i + 1;
}

}  // namespace
