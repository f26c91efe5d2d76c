// The rules of live play on a clock of the test's own: the pause and its
// causes, the keys over a pause and a restore, the host's keys, the pad while held, the
// pacing after a hold, when pictures go out and the cursor's blink.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/live/live_core.h"

namespace platform {
using namespace ::host;
namespace {

using Events = std::vector<std::string>;

KeyCode K(std::string_view name) { return *FindKey(name); }

// A core on a fake clock; what reaches the program as "+A", "-A", "*A" (a repeat).
struct Live {
  explicit Live(LiveCore::Options options = {})
      : core(
            options,
            [this](KeyCode key, bool down, int, bool repeat) {
              std::string event(1, repeat ? '*' : down ? '+' : '-');
              events.push_back(event.append(KeyName(key)));
            },
            [this] { return now; }) {}
  KeyAction Key(std::string_view name, bool down, bool repeat = false, bool alt = false) {
    return core.OnKey({K(name), down, -1, repeat, alt, now});
  }
  Events Take() { return std::exchange(events, {}); }

  double now = 100;
  Events events;
  LiveCore core;
};

TEST(LiveCore, WhatPausesAndWhatResumes) {
  struct Case {
    const char* what;
    bool pauseOnFocusLoss;
    void (*away)(LiveCore&);
    void (*back)(LiveCore&);
    uint8_t reasons;  // while away; none once back
  };
  const Case cases[] = {
      {"the Pause key's toggle", true, [](LiveCore& c) { c.TogglePause(); }, [](LiveCore& c) { c.TogglePause(); },
       PauseState::kKey},
      {"the focus lost", true, [](LiveCore& c) { c.SetFocus(false); }, [](LiveCore& c) { c.SetFocus(true); },
       PauseState::kFocus},
      {"the focus lost, not pausing for it", false, [](LiveCore& c) { c.SetFocus(false); },
       [](LiveCore& c) { c.SetFocus(true); }, 0},
      {"minimised", true, [](LiveCore& c) { c.SetMinimized(true); }, [](LiveCore& c) { c.SetMinimized(false); },
       PauseState::kFocus},
      {"minimised, not pausing for it", false, [](LiveCore& c) { c.SetMinimized(true); },
       [](LiveCore& c) { c.SetMinimized(false); }, 0},
      {"hidden", true, [](LiveCore& c) { c.SetVisible(false); }, [](LiveCore& c) { c.SetVisible(true); },
       PauseState::kHidden},
      {"hidden, whatever the focus setting", false, [](LiveCore& c) { c.SetVisible(false); },
       [](LiveCore& c) { c.SetVisible(true); }, PauseState::kHidden},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Live live({c.pauseOnFocusLoss});
    std::vector<int> told;
    live.core.OnPauseChange([&](uint8_t reasons) { told.push_back(reasons); });
    c.away(live.core);
    EXPECT_EQ(live.core.PauseReasons(), c.reasons);
    // While paused no key reaches the program.
    live.Key("A", true);
    live.Key("A", false);
    EXPECT_EQ(live.Take(), c.reasons ? Events{} : (Events{"+a", "-a"}));
    c.back(live.core);
    EXPECT_FALSE(live.core.Paused());
    EXPECT_EQ(told, c.reasons ? (std::vector<int>{c.reasons, 0}) : std::vector<int>{});
  }
  // The player's toggle ends a pause of any cause.
  Live live;
  live.core.SetFocus(false);
  live.core.SetVisible(false);
  live.core.TogglePause();
  EXPECT_FALSE(live.core.Paused());
}

// Steps: "+A" down, "*A" a repeat, "-A" up, "P" the player's pause toggled.
// What the program gets, as the same marks.
TEST(LiveCore, KeysOverAPause) {
  struct Case {
    const char* what;
    std::vector<std::string> steps;
    Events delivered;
  };
  const Case cases[] = {
      {"held across the pause: stays down and repeats on",
       {"+Left", "P", "*Left", "P", "*Left", "-Left"},
       {"+Left", "*Left", "-Left"}},
      {"released during the pause: let go on resume", {"+Left", "P", "-Left", "P"}, {"+Left", "-Left"}},
      {"released and pressed again during the pause: still down",
       {"+Left", "P", "-Left", "+Left", "P", "-Left"},
       {"+Left", "-Left"}},
      {"pressed during the pause: never the program's, until released",
       {"P", "+Space", "P", "*Space", "-Space", "+Space"},
       {"+Space"}},
      {"pressed before the window saw it: its release still goes", {"-Space"}, {"-Space"}},
      {"several keys, each by the rule",
       {"+Left", "+Up", "P", "-Left", "+Space", "P", "-Up", "-Space"},
       {"+Left", "+Up", "-Left", "-Up"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Live live;
    for (const std::string& step : c.steps) {
      if (step == "P") {
        live.core.TogglePause();
      } else if (step == "L") {
        live.core.Replaying();
        continue;
      }
      EXPECT_EQ(live.Key(step.substr(1), step[0] != '-', step[0] == '*'), KeyAction::Taken) << step;
    }
    EXPECT_EQ(live.Take(), c.delivered);
  }
}

// Steps as above, and "R Left Up" the run restored with those keys down in its
// timeline, "E" the end of the poll that follows, "^Right" / "_Right" the pad's
// Right pressed / let go, "|" a mark among what the program gets, to show when.
TEST(LiveCore, KeysOverARestore) {
  struct Case {
    const char* what;
    std::vector<std::string> steps;
    Events delivered;
  };
  const Case cases[] = {
      {"held through, down in the timeline: stays down and repeats on",
       {"+Left", "R Left", "*Left", "E", "|", "*Left", "-Left"},
       {"+Left", "|", "*Left", "-Left"}},
      {"held through, up in the timeline: swallowed until released",
       {"+Left", "R", "*Left", "E", "*Left", "-Left", "|", "+Left"},
       {"+Left", "|", "+Left"}},
      {"released during, down in the timeline: let go at the poll's end",
       {"+Left", "R Left", "-Left", "|", "E"},
       {"+Left", "|", "-Left"}},
      {"released during, up in the timeline: no up the program never had down",
       {"+Left", "R", "-Left", "E"},
       {"+Left"}},
      {"pressed during, down in the timeline: stays down", {"R Left", "+Left", "E", "*Left"}, {"*Left"}},
      {"pressed during, up in the timeline: swallowed until released",
       {"R", "+Space", "E", "*Space", "-Space", "|", "+Space"},
       {"|", "+Space"}},
      {"not held, down in the timeline: let go at the poll's end, not before", {"R Up", "|", "E"}, {"|", "-Up"}},
      {"what the program had down before is forgotten", {"+Left", "+Up", "R", "E", "-Left", "-Up"}, {"+Left", "+Up"}},
      {"restored while paused: let go on resume", {"P", "R Up", "E", "|", "P"}, {"|", "-Up"}},
      {"the pad held through, down in the timeline: stays down",
       {"^Right", "R Right", "E", "|", "_Right"},
       {"+Right", "|", "-Right"}},
      {"the pad held through, up in the timeline: down again as after a pause",
       {"^Right", "R", "|", "E", "_Right"},
       {"+Right", "|", "+Right", "-Right"}},
      {"the pad let go during, down in the timeline: let go at the poll's end",
       {"^Right", "R Right", "_Right", "|", "E"},
       {"+Right", "|", "-Right"}},
      // L: the replay's events taken while it runs (Replaying), before Restored.
      {"pressed while it replays, up in the timeline: never the program's",
       {"L", "+Space", "E", "*Space", "R", "E", "-Space", "|", "+Space"},
       {"|", "+Space"}},
      {"let go while it replays, down in the timeline: let go at the poll's end",
       {"+Left", "L", "-Left", "E", "R Left", "|", "E"},
       {"+Left", "|", "-Left"}},
      {"the pad pressed while it replays: held until the restore is over",
       {"L", "^Right", "E", "R", "|", "E", "_Right"},
       {"|", "+Right", "-Right"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Live live;
    for (const std::string& step : c.steps) {
      if (step == "P") {
        live.core.TogglePause();
      } else if (step == "L") {
        live.core.Replaying();
      } else if (step == "E") {
        live.core.EndOfEvents();
      } else if (step == "|") {
        live.events.push_back(step);
      } else if (step[0] == 'R') {
        std::set<KeyCode> down;
        for (size_t at = 1; at < step.size();) {
          const size_t end = std::min(step.find(' ', at + 1), step.size());
          down.insert(K(step.substr(at + 1, end - at - 1)));
          at = end;
        }
        live.core.Restored(down);
      } else if (step[0] == '^' || step[0] == '_') {
        live.core.PadButton(0, *FindPadInput(step.substr(1)), step[0] == '^');
      } else {
        EXPECT_EQ(live.Key(step.substr(1), step[0] != '-', step[0] == '*'), KeyAction::Taken) << step;
      }
    }
    EXPECT_EQ(live.Take(), c.delivered);
  }
}

// While a restore replays, Esc gives it up and is never the program's, and the
// host's keys do nothing: a save or a screenshot there would be of a timeline
// half replayed. Once it is restored, Esc is the game's again.
TEST(LiveCore, EscGivesUpAReplayAndTheHostsKeysWaitForItsEnd) {
  Live live;
  live.core.Replaying();
  EXPECT_EQ(live.Key("Esc", true), KeyAction::CancelLoad);
  EXPECT_EQ(live.Key("Esc", true, true), KeyAction::Taken) << "a repeat gives up nothing more";
  EXPECT_EQ(live.Key("Esc", false), KeyAction::Taken);
  for (const char* key : {"F5", "F9", "F12"}) {
    EXPECT_EQ(live.Key(key, true), KeyAction::Taken) << key;
    live.Key(key, false);
  }
  EXPECT_EQ(live.Take(), Events{});
  live.core.Restored({});
  live.core.EndOfEvents();
  EXPECT_EQ(live.Key("Esc", true), KeyAction::Taken);
  EXPECT_EQ(live.Key("F9", true), KeyAction::LoadState);
  EXPECT_EQ(live.Take(), Events{"+Esc"});
}

TEST(LiveCore, TheHostsKeysAreSwallowedWithTheirRepeatsAndReleases) {
  Live live;
  // Alt+Enter: Alt itself is the program's; Enter, its repeat and its release
  // (after Alt's) are not, even without Alt by then.
  live.Key("LAlt", true);
  EXPECT_EQ(live.Key("Enter", true, false, true), KeyAction::ToggleFullscreen);
  EXPECT_EQ(live.Key("Enter", true, true, true), KeyAction::Taken);
  live.Key("LAlt", false);
  EXPECT_EQ(live.Key("Enter", true, true, false), KeyAction::Taken);
  live.Key("Enter", false);
  EXPECT_EQ(live.Take(), (Events{"+LAlt", "-LAlt"}));
  live.Key("Enter", true);  // without Alt: the program's
  live.Key("Enter", false);
  EXPECT_EQ(live.Take(), (Events{"+Enter", "-Enter"}));
  // A key wired to LAlt is Alt, though the platform saw no Alt held.
  live.Key("LAlt", true);
  EXPECT_EQ(live.Key("Enter", true), KeyAction::ToggleFullscreen);
  live.Key("Enter", false);
  live.Key("LAlt", false);
  EXPECT_EQ(live.Take(), (Events{"+LAlt", "-LAlt"}));

  // F12 held: one screenshot, however long.
  EXPECT_EQ(live.Key("F12", true), KeyAction::Screenshot);
  EXPECT_EQ(live.Key("F12", true, true), KeyAction::Taken);
  EXPECT_EQ(live.Key("F12", false), KeyAction::Taken);

  // Pause held: one toggle; its repeats and release, paused or not, are swallowed.
  EXPECT_EQ(live.Key("Pause", true), KeyAction::Taken);
  EXPECT_TRUE(live.core.Paused());
  live.Key("Pause", true, true);
  live.Key("Pause", false);
  EXPECT_TRUE(live.core.Paused());
  // The host's keys still work while paused.
  EXPECT_EQ(live.Key("F12", true), KeyAction::Screenshot);
  live.Key("F12", false);
  live.Key("Pause", true);
  EXPECT_FALSE(live.core.Paused());
  live.Key("Pause", false);
  EXPECT_EQ(live.Take(), Events{});
}

TEST(LiveCore, LosingTheFocusLetsGoOfEveryKey) {
  // Not pausing for it: the keys go up at once.
  Live live({false});
  live.Key("Left", true);
  live.core.SetFocus(false);
  EXPECT_EQ(live.Take(), (Events{"+Left", "-Left"}));
  // Pausing for it: on resume, unless pressed again since.
  Live paused;
  paused.Key("Left", true);
  paused.Key("Up", true);
  paused.core.SetFocus(false);
  paused.Key("Up", true);
  paused.core.SetFocus(true);
  EXPECT_EQ(paused.Take(), (Events{"+Left", "+Up", "-Left"}));
}

// A pad whose Down is held, over a pause of the pad's own Start.
TEST(LiveCore, ThePadIsHeldWhilePausedAndRepeatsAsTheKeyboardDoes) {
  Live live;
  // The keyboard's repeat: a quarter of a second's delay, then 20 a second.
  live.Key("Space", true);
  live.now += 0.25;
  live.Key("Space", true, true);
  live.now += 0.05;
  live.Key("Space", true, true);
  live.Key("Space", false);
  live.Take();
  const double start = live.now;
  live.core.PadButton(0, PadInput::Down, true);
  for (; live.now < start + 0.5 - 1e-9; live.now += 0.01) live.core.EndOfEvents();
  // One press and repeats at 0.25, 0.30, 0.35, 0.40 and 0.45 s.
  EXPECT_EQ(live.Take(), (Events{"+Down", "*Down", "*Down", "*Down", "*Down", "*Down"}));

  live.core.PadButton(0, PadInput::Start, true);
  EXPECT_TRUE(live.core.Paused());
  live.core.PadButton(0, PadInput::Start, false);
  for (int i = 0; i < 100; ++i, live.now += 0.01) live.core.EndOfEvents();
  EXPECT_EQ(live.Take(), Events{}) << "no repeats while held";
  live.core.PadButton(0, PadInput::Down, false);  // let go during the pause
  live.core.PadButton(0, PadInput::Start, true);
  EXPECT_FALSE(live.core.Paused());
  EXPECT_EQ(live.Take(), Events{"-Down"});
}

// Refreshes on the fake clock: the hooks sleep by moving it, and `during`
// runs at every look the paused core takes at the events.
struct Refreshes {
  explicit Refreshes(Live& live) : live(live) {}
  // Runs refresh `tick` and answers when it ended.
  double Run(uint64_t tick) {
    live.core.Refresh(tick, *this);
    return live.now;
  }
  bool Present(bool paused) {
    presents.push_back({live.now, paused});
    return true;
  }
  void Sleep(double until) { live.now = until; }
  void Wait(double seconds) {
    live.now += seconds;
    if (during) during();
  }
  bool Stopping() const { return stop && stop(); }

  Live& live;
  std::function<void()> during;
  std::function<bool()> stop;
  std::vector<std::pair<double, bool>> presents;  // when, and whether paused
};

TEST(LiveCore, AfterAHoldThePacingStartsAfreshWithoutABurst) {
  // Looks and presents at binary fractions of a second, which the clock adds exactly.
  Live live({true, FramePacing::DosRate, 1.0 / 64, 1.0 / 8});
  Refreshes run(live);
  for (uint64_t tick = 0; tick < 10; ++tick) run.Run(tick);
  const double paused = live.now;
  live.core.TogglePause();
  // Resumed after two seconds by an event the hold's wait takes.
  run.during = [&] {
    if (live.now >= paused + 2.0 && live.core.Paused()) live.core.TogglePause();
  };
  const double resumed = run.Run(10);
  EXPECT_GE(resumed, paused + 2.0);
  EXPECT_LT(resumed, paused + 2.0 + 1.0 / 32);
  // The paused picture went out every eighth of a second, the unpaused one after.
  int pausedPresents = 0;
  for (const auto& [when, isPaused] : run.presents) pausedPresents += isPaused;
  EXPECT_GE(pausedPresents, 16);
  EXPECT_LE(pausedPresents, 17);
  EXPECT_FALSE(run.presents.back().second);
  // Every later refresh a VGA refresh after the one before, none back to back.
  double last = resumed;
  for (uint64_t tick = 11; tick < 20; ++tick) {
    const double end = run.Run(tick);
    EXPECT_NEAR(end - last, kRefreshSeconds, 1e-9) << tick;
    last = end;
  }
}

// A rewind with nowhere to go back to (no restore to hand it to) ends as a
// pause does: what was let go meanwhile is let go for the program.
TEST(LiveCore, ARewindThatGoesNowhereLetsGoOfTheKeysReleasedDuringIt) {
  struct Rewinds : Refreshes {
    using Refreshes::Refreshes;
    void ShowFrame(const Machine&, uint64_t, double) {}
  };
  Live live;
  Rewinds refreshes(live);
  live.core.Refresh(1, refreshes);
  live.Key("Left", true);
  live.Key("Up", true);
  live.Key("F8", true);
  ASSERT_TRUE(live.core.Rewinding());
  refreshes.during = [&] {
    if (!live.core.Rewinding()) return;
    live.Key("Left", false);
    live.Key("F8", false);
  };
  live.core.Refresh(2, refreshes);
  EXPECT_EQ(live.Take(), (Events{"+Left", "+Up", "-Left"}));
}

TEST(LiveCore, ClosingEndsTheHold) {
  Live live;
  Refreshes run(live);
  bool closing = false;
  run.stop = [&] { return closing; };
  run.during = [&] { closing = live.now > 100.5; };
  live.core.TogglePause();
  run.Run(0);
  EXPECT_TRUE(live.core.Paused());
  EXPECT_LT(live.now, 100.6);
}

TEST(LiveCore, PicturesGoOutAsThePacingSays) {
  struct Case {
    FramePacing pacing;
    int presents, fewer;  // of 70 refreshes, a second; fewer by up to `fewer` as the frames fall
  };
  for (const Case& c : {Case{FramePacing::DosRate, 70, 0}, Case{FramePacing::DisplayClock, 60, 1},
                        Case{FramePacing::DisplaySignal, 1, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.pacing));
    Live live({true, c.pacing});
    live.core.SetDisplayRate(60);
    Refreshes run(live);
    for (uint64_t tick = 0; tick < 70; ++tick) run.Run(tick);
    EXPECT_LE(static_cast<int>(run.presents.size()), c.presents);
    EXPECT_GE(static_cast<int>(run.presents.size()), c.presents - c.fewer);
  }
  // The display's signal: one picture per signal.
  Live live({true, FramePacing::DisplaySignal});
  Refreshes run(live);
  for (uint64_t tick = 0; tick < 10; ++tick) {
    if (tick % 2) live.core.DisplayFrame();
    run.Run(tick);
  }
  EXPECT_EQ(run.presents.size(), 6u);  // the first, and five signals
}

TEST(LiveCore, TheCursorBlinksEveryEightRefreshes) {
  for (uint64_t tick : {0, 7, 16, 23}) EXPECT_TRUE(LiveCore::CursorOn(tick)) << tick;
  for (uint64_t tick : {8, 15, 24}) EXPECT_FALSE(LiveCore::CursorOn(tick)) << tick;
}

}  // namespace
}  // namespace platform
