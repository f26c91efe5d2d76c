// A load keeps the timeline it replaced: Undo load goes back to it exactly
// where it was left, an undo undoes an undo, and a rewind reaches back past
// a load into the pictures of the timeline before it. After each, the run is
// a straight replay of the timeline kept, and its recording replays to its
// hash log.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/live_probe.h"
#include "e2e/run_here.h"
#include "host/machine.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/run.h"
#include "program.h"
#include "support/harness.h"

namespace {

// The demo's hash log, played straight.
const std::vector<std::string>& StraightDemo() {
  static const std::vector<std::string> log =
      Lines(support::ReadFile(support::SourceDir() / "tests" / "e2e" / "demo.hashes"));
  return log;
}

// The recording replayed headless, up to the log's length, gives the log.
void ExpectRecordingReplaysToLog(const InProcess& got) {
  const std::vector<std::string> log = Lines(got.hashes);
  support::TempDir dir;
  platform::Config replay;
  replay.script = platform::ParseScript(got.record, "record.txt");
  const InProcess again = RunHere(replay, platform::MakeHeadlessBackend(), dir);
  const std::vector<std::string> replayed = Lines(again.hashes);
  ASSERT_GE(replayed.size(), log.size());
  for (size_t i = 0; i < log.size(); ++i) ASSERT_EQ(log[i], replayed[i]) << "line " << i + 1;
}

// Saved at 2000, loaded at 3000: the run goes on from 2000 on the state's
// timeline, which has no more of the demo's keys.
constexpr uint64_t kSavedAt = 2000, kLoadedAt = 3000;

TEST(UndoLoad, GoesBackToTheTimelineTheLoadReplacedAndAnUndoUndoesAnUndo) {
  struct Case {
    const char* what;
    int undos;
    uint64_t endAt;  // the refresh that ends the run, on the timeline it ends on
  };
  const Case cases[] = {
      // The demo itself again from 3000, its own keys and all.
      {"one undo", 1, 3400},
      // Back on the state's timeline where the undo left it.
      {"an undo of the undo", 2, kSavedAt + 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::TempDir dir;
    Shown shown;
    auto live = std::make_unique<LiveProbe>(shown);
    std::string state;
    int undone = 0;
    bool loaded = false, canUndoBefore = true;
    live->atPoll = [&](LiveProbe&, uint64_t tick) {
      if (tick == kSavedAt && state.empty()) state = platform::CurrentState();
      if (tick == kLoadedAt && !loaded) {
        loaded = true;
        canUndoBefore = platform::CanUndoLoad();
        platform::LoadStateText(state, "the state");
      }
      // 100 refreshes after the load, and 100 after the first undo.
      const bool onState = undone == 0 && loaded && tick == kSavedAt + 100;
      const bool backOnDemo = undone == 1 && tick == kLoadedAt + 100;
      if (undone < c.undos && (onState || backOnDemo) && !platform::RestartPending()) {
        ++undone;
        EXPECT_EQ(platform::UndoLoad(), "");
      }
      if (undone == c.undos && tick >= c.endAt && !platform::RestartPending()) platform::RequestQuit();
    };
    const InProcess got = RunHere(Demo(), std::move(live), dir);
    EXPECT_EQ(got.code, 0);
    EXPECT_FALSE(canUndoBefore) << "nothing to undo before a load";
    std::vector<std::string> notices = {"Loaded the state"};
    for (int i = 0; i < c.undos; ++i) notices.push_back("Load undone");
    EXPECT_EQ(shown.notices, notices);
    const std::vector<std::string> log = Lines(got.hashes);
    const std::vector<std::string>& demo = StraightDemo();
    if (c.undos == 1) {
      // The outputs describe the demo's timeline, as if no load had been.
      ASSERT_EQ(log.size(), c.endAt);
      for (size_t i = 0; i < log.size(); ++i) ASSERT_EQ(log[i], demo[i]) << "line " << i + 1;
    } else {
      // The state's timeline: the demo's to 2000, then on without its keys, as before the first undo.
      ASSERT_EQ(log.size(), c.endAt);
      for (size_t i = 0; i < kSavedAt; ++i) ASSERT_EQ(log[i], demo[i]) << "line " << i + 1;
    }
    ExpectRecordingReplaysToLog(got);
  }
  // With no load made, there is nothing to undo, and the notice says so.
  support::TempDir dir;
  Shown shown;
  auto live = std::make_unique<LiveProbe>(shown);
  live->atPoll = [&](LiveProbe&, uint64_t tick) {
    if (tick == 100) EXPECT_EQ(platform::UndoLoad(), "No load to undo");
    if (tick == 110) platform::RequestQuit();
  };
  RunHere(Demo(), std::move(live), dir);
  EXPECT_EQ(shown.notices, std::vector<std::string>{"No load to undo"});
}

TEST(UndoLoad, ARewindReachesBackPastALoadIntoTheTimelineBeforeIt) {
  support::TempDir dir;
  Shown shown;
  auto live = std::make_unique<LiveProbe>(shown);
  std::string state;
  bool loaded = false, pressed = false;
  double reach = 0;
  uint64_t quitAt = 0;
  // 100 refreshes after the load, F8 held for 300 pictures: those since the
  // load (2101 down to 2000), then on into the demo's from 3000 down.
  constexpr int kBack = 300;
  live->atPoll = [&](LiveProbe& p, uint64_t tick) {
    if (tick == kSavedAt && state.empty()) state = platform::CurrentState();
    if (tick == kLoadedAt && !loaded) {
      loaded = true;
      platform::LoadStateText(state, "the state");
    }
    if (loaded && !pressed && tick == kSavedAt + 100 && !platform::RestartPending()) {
      pressed = true;
      reach = p.core.RewindReach();
      p.Key("F8", true);
    }
    if (shown.picture && !p.core.Rewinding() && tick == shown.tick && quitAt == 0) quitAt = tick + 200;
    if (quitAt != 0 && tick >= quitAt) platform::RequestQuit();
  };
  live->during = [&](LiveProbe& p) {
    if (p.core.Rewinding() && shown.at.size() >= static_cast<size_t>(kBack)) p.Key("F8", false);
  };
  const InProcess got = RunHere(Demo(), std::move(live), dir);
  EXPECT_EQ(got.code, 0);
  ASSERT_TRUE(shown.picture);
  // The rewind starts at the refresh after F8's, 2101: 101 back to the load's
  // first refresh, one more to 3000 before it, and on down from there.
  const uint64_t shownTick = kLoadedAt - (kBack - 102);
  EXPECT_EQ(shown.tick, shownTick);
  EXPECT_NEAR(reach, (platform::kRewindFrames - 1) / host::kRefreshesPerSecond, 0.1)
      << "the whole ring, across the load, is within reach";
  EXPECT_EQ(shown.notices, std::vector<std::string>{"Loaded the state"});
  const std::vector<std::string> log = Lines(got.hashes);
  const std::vector<std::string>& demo = StraightDemo();
  ASSERT_EQ(log.size(), shownTick + 200);
  for (size_t i = 0; i < shownTick; ++i) ASSERT_EQ(log[i], demo[i]) << "line " << i + 1;
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(shown.hash));
  EXPECT_NE(demo[shownTick - 1].find(hash), std::string::npos) << "the picture shown is the demo's at " << shownTick;
  ExpectRecordingReplaysToLog(got);
}

}  // namespace
