// The kept checkpoints: how many stay over a long session and where, and which
// one a restore may go on from for a given timeline.
#include "platform/session/checkpoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace platform {
using namespace ::host;
namespace {

constexpr TimeOfDay kClock{12, 30, 0, 0};

ScriptAction Key(uint64_t tick, bool down, KeyCode key = 0x4B) {
  ScriptAction a;
  a.tick = tick;
  a.kind = down ? ScriptAction::KeyDown : ScriptAction::KeyUp;
  a.key = key;
  return a;
}

// A checkpoint at `tick` of the timeline `events` (those up to `tick` count).
std::shared_ptr<Checkpoint> At(uint64_t tick, const std::vector<ScriptAction>& events, TimeOfDay clock = kClock,
                               uint8_t language = 0) {
  auto c = std::make_shared<Checkpoint>();
  c->tick = tick;
  c->clock = clock;
  c->language = language;
  c->eventsHash = kNoEventsHash;
  for (const ScriptAction& a : events)
    if (a.tick <= tick && a.kind != ScriptAction::Shot) c->eventsHash = MixEvent(c->eventsHash, a), ++c->events;
  return c;
}

std::vector<uint64_t> Ticks(const Checkpoints& kept) {
  std::vector<uint64_t> ticks;
  for (const auto& c : kept.Kept()) ticks.push_back(c->tick);
  return ticks;
}

TEST(Checkpoints, ALongSessionKeepsABoundedNumberSpreadOverAllOfIt) {
  Checkpoints kept;
  const uint64_t step = Checkpoints::kSpacingTicks;
  EXPECT_TRUE(kept.Due(0));
  uint64_t last = 0;
  for (uint64_t tick = 100; tick < 70 * 60 * 60; tick += 7) {  // an hour, asked at every frame or so
    if (!kept.Due(tick)) continue;
    if (last != 0) EXPECT_GE(tick, last + step) << "closer than the spacing";
    kept.Add(At(tick, {}));
    last = tick;
    ASSERT_LE(kept.Kept().size(), Checkpoints::kMost);
  }
  const std::vector<uint64_t> ticks = Ticks(kept);
  ASSERT_EQ(ticks.size(), Checkpoints::kMost);
  EXPECT_EQ(ticks.front(), 100u) << "the oldest stays";
  // The newest ones at the spacing, for a rewind's short way back.
  for (size_t i = ticks.size() - Checkpoints::kNewest + 1; i < ticks.size(); ++i)
    EXPECT_LE(ticks[i] - ticks[i - 1], step + 7) << "at " << ticks[i];
  // The older ones evenly: no stretch of the session more than twice as long as its share.
  const uint64_t share = (ticks.back() - ticks.front()) / (ticks.size() - 1);
  for (size_t i = 1; i < ticks.size(); ++i) EXPECT_LE(ticks[i] - ticks[i - 1], 2 * share) << "before " << ticks[i];
}

TEST(Checkpoints, AnEarlierOneReplacesTheFutureItLeavesBehind) {
  Checkpoints kept;
  for (uint64_t tick : {400, 800, 1200, 1600}) kept.Add(At(tick, {}));
  EXPECT_FALSE(kept.Due(1000)) << "800 is within the spacing";
  EXPECT_TRUE(kept.Due(1150));
  kept.Add(At(1150, {}));
  EXPECT_EQ(Ticks(kept), (std::vector<uint64_t>{400, 800, 1150}));
}

TEST(Checkpoints, ARestoreGoesOnOnlyFromOneItsTimelinePassesThrough) {
  const std::vector<ScriptAction> session = {Key(100, true), Key(130, false), Key(900, true), Key(950, false),
                                             Key(1500, true)};
  Checkpoints kept;
  for (uint64_t tick : {400, 900, 1200, 1800}) kept.Add(At(tick, session));

  auto changed = [&](auto edit) {
    std::vector<ScriptAction> s = session;
    edit(s);
    return s;
  };
  ScriptAction shot;
  shot.tick = 300, shot.kind = ScriptAction::Shot, shot.shot = 0;
  struct Case {
    const char* what;
    std::vector<ScriptAction> actions;
    uint64_t endTick;
    TimeOfDay clock;
    uint8_t language;
    uint64_t from;  // 0: none, from power-on
  };
  const Case cases[] = {
      {"the same timeline, later", session, 2000, kClock, 0, 1800},
      {"the same timeline, ending at a checkpoint's refresh", session, 1800, kClock, 0, 1200},
      {"the same timeline, ending before every checkpoint", session, 400, kClock, 0, 0},
      {"a shot in the script", changed([&](auto& s) { s.insert(s.begin() + 2, shot); }), 2000, kClock, 0, 1800},
      {"another key at 1000", changed([](auto& s) { s[3].tick = 1000; }), 2000, kClock, 0, 900},
      {"an extra event in a checkpoint's own refresh",
       changed([](auto& s) { s.insert(s.begin() + 3, Key(900, true, 0x4D)); }), 2000, kClock, 0, 400},
      {"the first event a tick late", changed([](auto& s) { s[0].tick = 101; }), 2000, kClock, 0, 0},
      {"the key's character", changed([](auto& s) { s[2].character = 97; }), 2000, kClock, 0, 400},
      {"a repeat", changed([](auto& s) { s[2].repeat = true; }), 2000, kClock, 0, 400},
      {"another start clock", session, 2000, TimeOfDay{12, 30, 0, 1}, 0, 0},
      {"another language", session, 2000, kClock, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // What a restore keeps is what it could go on from, the latest of them its start.
    Checkpoints copy = kept;
    copy.KeepOnly(copy.OnTimeline(c.clock, c.language, c.actions, c.endTick));
    EXPECT_EQ(copy.Kept().empty() ? 0 : copy.Kept().back()->tick, c.from);
  }
}

}  // namespace
}  // namespace platform
