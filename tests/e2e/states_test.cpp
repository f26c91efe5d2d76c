// Save states: a state replays to the refresh it was saved at, the program
// restarts in the process with nothing of the run before it left, a loaded
// state's hash log is a straight replay's, a restore on every screen puts the
// machine and the program's whole memory back as a straight replay has them,
// a key down in a loaded state is the program's only while the player holds
// it, and every state that can't be loaded is refused with its reason while
// the game goes on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "e2e/live_probe.h"
#include "game/menu.h"
#include "game/play.h"
#include "game/state.h"
#include "host/machine.h"
#include "keyboard/keyboard.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/live/live_core.h"
#include "platform/session/state.h"
#include "program.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

// A headless backend that does something at chosen refreshes (where a live
// backend's F5 and F9 would) and keeps the notices it is shown.
class Probe final : public platform::Backend {
 public:
  std::function<void(uint64_t tick)> atRefresh;
  std::vector<std::string>* notices = nullptr;
  bool Live() const override { return false; }
  void Poll() override {
    if (atRefresh) atRefresh(host::Tick());
  }
  void Notice(std::string_view line) override {
    if (notices) notices->emplace_back(line);
  }
};

struct InProcess {
  int code = -1;
  std::string hashes;
};

// Runs the program in this process on `config` to its end, through the same
// loop as main(), after powering everything on afresh.
InProcess RunHere(platform::Config config, std::unique_ptr<Probe> probe, const support::TempDir& dir) {
  config.dataDir = support::DataSetDir().string();
  config.startDir = dir.path.string();
  config.hashLog = (dir.path / "hashes.txt").string();
  config.clock = config.script.clock;
  InProcess run;
  run.code = RunFromPowerOn(config, probe ? std::move(probe) : platform::MakeHeadlessBackend());
  run.hashes = support::ReadFile(dir.path / "hashes.txt");
  return run;
}

// Where a state's picture hash begins: the second field of its end line (the
// machine hash may follow).
size_t PictureHashAt(const std::string& state) { return state.find(' ', state.rfind("state-end ") + 10) + 1; }

platform::Script Demo() {
  return platform::ParseScript(support::ReadFile(support::SourceDir() / "data" / "demo.txt"), "demo.txt");
}

platform::Config DemoConfig() {
  platform::Config c;
  c.script = Demo();
  return c;
}

// The demo's state at `tick`, saved from a run of the demo in this process
// with the menus in `language`.
std::string DemoStateAt(uint64_t tick, uint8_t language = 0) {
  support::TempDir dir;
  std::string state;
  auto probe = std::make_unique<Probe>();
  probe->atRefresh = [&](uint64_t t) {
    if (t == tick) state = platform::CurrentState();
  };
  platform::Config config = DemoConfig();
  config.language = language;
  RunHere(config, std::move(probe), dir);
  return state;
}

TEST(SaveStates, TheDemoRunsTwiceInOneProcessToTheCommittedLogAfterAnotherSession) {
  const std::string expected = support::ReadFile(support::SourceDir() / "tests" / "e2e" / "demo.hashes");
  // Another session first: into a game, some steering, left in the middle.
  {
    support::TempDir dir;
    platform::Config other;
    other.script = platform::ParseScript(
        "clock 23:59:59.00\nwait 300\npress Enter\nwait 200\npress Enter\nwait 400\n"
        "hold Left 90\nwait 300\n",
        "other.txt");
    RunHere(other, nullptr, dir);
  }
  for (int round = 0; round < 2; ++round) {
    support::TempDir dir;
    const InProcess run = RunHere(DemoConfig(), nullptr, dir);
    EXPECT_EQ(run.code, 0) << "round " << round;
    EXPECT_TRUE(run.hashes == expected) << "round " << round << " differs from tests/e2e/demo.hashes";
  }
}

TEST(SaveStates, ALoadInTheRunGivesTheHashLogOfAStraightReplayOfTheState) {
  const std::string state = DemoStateAt(3000);
  ASSERT_FALSE(state.empty());
  // The state alone, replayed flat out as --load-state does.
  support::TempDir straightDir;
  platform::Config straight;
  straight.script = platform::ParseScript(state, "state.txt");
  straight.fastForward = true;
  const InProcess want = RunHere(straight, nullptr, straightDir);
  // The demo played on past the state, then the state loaded in the run.
  support::TempDir dir;
  std::vector<std::string> notices;
  auto probe = std::make_unique<Probe>();
  bool loaded = false;
  probe->notices = &notices;
  probe->atRefresh = [&](uint64_t t) {
    if (t == 5000 && !loaded) {
      loaded = true;
      EXPECT_EQ(platform::LoadStateText(state, "state.txt"), "");
    }
  };
  const InProcess got = RunHere(DemoConfig(), std::move(probe), dir);
  EXPECT_EQ(got.code, want.code);
  EXPECT_EQ(got.hashes.substr(0, 8), "1 " + want.hashes.substr(2, 6)) << "the log starts again at tick 1";
  EXPECT_TRUE(got.hashes == want.hashes) << "the loaded run's log is not the straight replay's";
  EXPECT_EQ(notices, std::vector<std::string>{"Loaded state.txt"});
}

TEST(SaveStates, ALoadGoesOnFromTheLatestCheckpointOnItsWayExactlyAsFromPowerOn) {
  struct Case {
    const char* what;
    uint64_t stateAt, loadAt;
    host::ResumePoint from;  // where the latest checkpoint before the state lies
  };
  const Case cases[] = {
      {"from the top of the main menu", 3000, 5000, host::ResumePoint::MainMenu},
      {"from a frame of play, later in the session", 4500, 5500, host::ResumePoint::PlayFrame},
      {"from a frame of play, back in the same game", 2000, 2100, host::ResumePoint::PlayFrame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string state = DemoStateAt(c.stateAt);
    ASSERT_FALSE(state.empty());
    // The state replayed from power-on, as --load-state does: the machine and
    // the program's whole memory at the state's refresh, and the log to a while
    // after it.
    support::TempDir straightDir;
    platform::Config straight;
    straight.script = platform::ParseScript(state, "state.txt");
    straight.fastForward = true;
    auto atState = [&c](std::unique_ptr<host::Machine>& machine, game::ProgramMemory& program) {
      auto probe = std::make_unique<Probe>();
      probe->atRefresh = [&, done = false](uint64_t t) mutable {
        if (done && t >= c.stateAt + 600) platform::RequestQuit();
        if (t != c.stateAt || done) return;
        done = true;
        machine = std::make_unique<host::Machine>(host::GetMachine());
        program = game::SaveProgram();
      };
      return probe;
    };
    std::unique_ptr<host::Machine> wantMachine, gotMachine;
    game::ProgramMemory wantProgram, gotProgram;
    const InProcess want = RunHere(straight, atState(wantMachine, wantProgram), straightDir);
    EXPECT_EQ(platform::LastRestoreStart(), 0u);

    // The demo played on past the state, then the state loaded in the run.
    support::TempDir dir;
    auto probe = atState(gotMachine, gotProgram);
    uint64_t latest = 0;
    host::ResumePoint latestAt{};
    auto check = std::move(probe->atRefresh);
    probe->atRefresh = [&, loaded = false](uint64_t t) mutable {
      if (t == c.loadAt && !loaded) {
        loaded = true;
        for (const auto& kept : platform::KeptCheckpoints().Kept())
          if (kept->tick < c.stateAt) latest = kept->tick, latestAt = kept->where;
        EXPECT_EQ(platform::LoadStateText(state, "state.txt"), "");
      }
      if (loaded) check(t);
    };
    const InProcess got = RunHere(DemoConfig(), std::move(probe), dir);
    EXPECT_EQ(latestAt, c.from);
    EXPECT_GT(latest, c.stateAt - platform::Checkpoints::kSpacingTicks * 2);
    EXPECT_EQ(platform::LastRestoreStart(), latest) << "the load did not go on from the latest checkpoint";
    ASSERT_TRUE(wantMachine && gotMachine);
    EXPECT_TRUE(*gotMachine == *wantMachine) << "the machine differs at the state's refresh";
    EXPECT_TRUE(gotProgram == wantProgram) << "the program's memory differs at the state's refresh";
    EXPECT_EQ(got.code, want.code);
    EXPECT_TRUE(got.hashes == want.hashes) << "the loaded run's log is not the replay's from power-on";
  }
}

// The demo in English, refresh by refresh: the screen it shows and whether
// the worm has crashed.
struct Seen {
  game::Screen showing;
  bool crashed;
};
std::vector<Seen> EnglishDemoScreens() {
  support::TempDir dir;
  std::vector<Seen> seen;
  auto probe = std::make_unique<Probe>();
  probe->atRefresh = [&](uint64_t t) {
    seen.resize(t + 1, seen.empty() ? Seen{} : seen.back());
    seen[t] = {game::Showing, game::Crashed};
  };
  platform::Config config = DemoConfig();
  config.language = 1;
  RunHere(config, std::move(probe), dir);
  return seen;
}

TEST(SaveStates, ARestoreOnEveryScreenPutsBackTheWholeMemoryOfAStraightReplay) {
  using game::Screen;
  struct Case {
    const char* what;
    std::function<bool(const Seen&)> on;
  };
  auto showing = [](Screen screen) { return [screen](const Seen& s) { return s.showing == screen && !s.crashed; }; };
  const Case cases[] = {
      {"the main menu", showing(Screen::Menu)},
      {"the options", showing(Screen::Options)},
      {"the code box", showing(Screen::CodeEntry)},
      {"a level's intro", showing(Screen::Intro)},
      {"play", showing(Screen::Play)},
      {"the results", showing(Screen::Results)},
      {"after a death", [](const Seen& s) { return s.crashed; }},
  };
  const std::vector<Seen> seen = EnglishDemoScreens();
  ASSERT_FALSE(seen.empty());
  // Late enough that a checkpoint lies before the point: the restore goes on
  // from one, not from power-on.
  const uint64_t earliest = platform::Checkpoints::kSpacingTicks * 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The middle of the first stretch of refreshes on the screen.
    uint64_t first = earliest;
    while (first < seen.size() && !c.on(seen[first])) ++first;
    ASSERT_LT(first, seen.size()) << "the demo never gets there";
    uint64_t last = first;
    while (last + 1 < seen.size() && c.on(seen[last + 1])) ++last;
    const uint64_t at = first + (last - first) / 2;
    const std::string state = DemoStateAt(at, 1);
    ASSERT_FALSE(state.empty());

    // The machine and the program's whole memory at the state's refresh, kept
    // by `probe` once `armed` says so.
    struct Kept {
      std::unique_ptr<host::Machine> machine;
      std::unique_ptr<game::ProgramMemory> program;
      std::string state;  // saved there again: the run's own view of it (its data files among it)
    };
    auto keeper = [at](Kept& kept, const bool& armed) {
      auto probe = std::make_unique<Probe>();
      probe->atRefresh = [&kept, &armed, at](uint64_t t) {
        if (!armed || t != at || kept.machine) return;
        kept.machine = std::make_unique<host::Machine>(host::GetMachine());
        kept.program = std::make_unique<game::ProgramMemory>(game::SaveProgram());
        kept.state = platform::CurrentState();
        platform::RequestQuit();
      };
      return probe;
    };
    const bool always = true;
    Kept want, got;
    support::TempDir straightDir;
    platform::Config straight;
    straight.script = platform::ParseScript(state, "state.txt");
    straight.language = straight.script.language;
    straight.fastForward = true;
    RunHere(straight, keeper(want, always), straightDir);

    // The demo played on past the point, then the state loaded in the run.
    support::TempDir dir;
    bool loaded = false;
    auto probe = keeper(got, loaded);
    auto keep = std::move(probe->atRefresh);
    probe->atRefresh = [&](uint64_t t) {
      if (t == at + 400 && !loaded) {
        loaded = true;
        EXPECT_EQ(platform::LoadStateText(state, "state.txt"), "");
      }
      keep(t);
    };
    platform::Config config = DemoConfig();
    config.language = 1;
    RunHere(config, std::move(probe), dir);
    EXPECT_GT(platform::LastRestoreStart(), 0u) << "the load went on from power-on, not from a checkpoint";
    ASSERT_TRUE(want.machine && got.machine) << "a run ended before refresh " << at;
    EXPECT_TRUE(*got.machine == *want.machine) << "the machine differs at refresh " << at;
    EXPECT_TRUE(got.program->game == want.program->game) << "game::memory differs at refresh " << at;
    EXPECT_TRUE(got.program->gfx == want.program->gfx) << "gfx::memory differs at refresh " << at;
    EXPECT_TRUE(got.program->keyboard == want.program->keyboard) << "keyboard::memory differs at refresh " << at;
    // Saved again there, the state is the same (its machine hash aside, which
    // a state saved once a key of its refresh had come in leaves out).
    const auto upToPicture = [](const std::string& s) { return s.substr(0, PictureHashAt(s) + 16); };
    EXPECT_TRUE(upToPicture(want.state) == upToPicture(state)) << "the straight replay saves another state at " << at;
    EXPECT_TRUE(upToPicture(got.state) == upToPicture(state)) << "the restored run saves another state at " << at;
  }
}

// A hash log on a FIFO can't be cut back: the session keeps no checkpoints, a
// load replays from tick 0, and the reader gets the new timeline's lines from
// tick 1 after the old ones.
TEST(SaveStates, APipedHashLogGetsTheLoadedTimelineFromItsStartAfterTheOldOne) {
  const std::string state = DemoStateAt(3000);
  support::TempDir straightDir;
  platform::Config straight;
  straight.script = platform::ParseScript(state, "state.txt");
  straight.fastForward = true;
  auto quitAfter = [](uint64_t last) {
    auto probe = std::make_unique<Probe>();
    probe->atRefresh = [last](uint64_t t) {
      if (t >= last) platform::RequestQuit();
    };
    return probe;
  };
  const InProcess want = RunHere(straight, quitAfter(3300), straightDir);
  const std::string demo = support::ReadFile(support::SourceDir() / "tests" / "e2e" / "demo.hashes");

  support::TempDir dir;
  const fs::path fifo = dir.path / "hashes.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::string piped;
  std::thread reader([&] {
    const int fd = open(fifo.c_str(), O_RDONLY);
    char buffer[65536];
    for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;) piped.append(buffer, static_cast<size_t>(n));
    if (fd >= 0) close(fd);
  });
  platform::Config config = DemoConfig();
  config.dataDir = support::DataSetDir().string();
  config.startDir = dir.path.string();
  config.hashLog = fifo.string();
  config.clock = config.script.clock;
  auto probe = std::make_unique<Probe>();
  size_t checkpointsAtLoad = 99;
  probe->atRefresh = [&, loaded = false](uint64_t t) mutable {
    if (t == 5000 && !loaded) {
      loaded = true;
      checkpointsAtLoad = platform::KeptCheckpoints().Kept().size();
      EXPECT_EQ(platform::LoadStateText(state, "state.txt"), "");
    } else if (loaded && t >= 3300) {
      platform::RequestQuit();
    }
  };
  RunFromPowerOn(config, std::move(probe));
  reader.join();
  EXPECT_EQ(checkpointsAtLoad, 0u);
  EXPECT_EQ(platform::LastRestoreStart(), 0u);
  const size_t oldEnd = demo.find("\n5001 ");
  ASSERT_NE(oldEnd, std::string::npos);
  EXPECT_EQ(piped.substr(0, oldEnd + 1), demo.substr(0, oldEnd + 1)) << "the old timeline up to the load";
  EXPECT_TRUE(piped.substr(oldEnd + 1) == want.hashes) << "the loaded timeline from tick 1";
}

// A state kept without the machine hash (an older version's, or one saved at a
// refresh whose keys had come in) loads on its picture's hash, and says so.
TEST(SaveStates, AStateWithoutTheMachineHashLoadsOnItsPictureAndSaysSo) {
  std::string state = DemoStateAt(3000);
  const size_t machine = state.find(' ', PictureHashAt(state));
  ASSERT_NE(machine, std::string::npos) << "the state keeps no machine hash: "
                                        << state.substr(state.rfind('\n', state.size() - 2));
  state = state.substr(0, machine) + "\n";
  support::TempDir dir;
  std::vector<std::string> notices;
  auto probe = std::make_unique<Probe>();
  probe->notices = &notices;
  probe->atRefresh = [&, loaded = false](uint64_t t) mutable {
    if (t == 5000 && !loaded) {
      loaded = true;
      EXPECT_EQ(platform::LoadStateText(state, "state.txt"), "");
    }
  };
  RunHere(DemoConfig(), std::move(probe), dir);
  EXPECT_EQ(notices,
            std::vector<std::string>{"Loaded state.txt, checked on its picture alone (it keeps no machine hash)"});
}

TEST(SaveStates, AStateSavedInEnglishLoadsInEnglish) {
  const std::string state = DemoStateAt(3000, 1);
  ASSERT_NE(state.find("\nlanguage en\n"), std::string::npos) << state;
  EXPECT_EQ(DemoStateAt(3000).find("language"), std::string::npos) << "a Finnish state names no language";
  support::TempDir straightDir;
  platform::Config straight;
  straight.script = platform::ParseScript(state, "state.txt");
  straight.language = straight.script.language;
  straight.fastForward = true;
  const InProcess want = RunHere(straight, nullptr, straightDir);
  // Loaded into a Finnish run, the power cycle must not leave it in Finnish.
  support::TempDir dir;
  std::vector<std::string> notices;
  auto probe = std::make_unique<Probe>();
  probe->notices = &notices;
  bool loaded = false;
  probe->atRefresh = [&](uint64_t t) {
    if (t == 5000 && !loaded) {
      loaded = true;
      platform::LoadStateText(state, "state.txt");
    }
  };
  const InProcess got = RunHere(DemoConfig(), std::move(probe), dir);
  EXPECT_EQ(notices, std::vector<std::string>{"Loaded state.txt"});
  EXPECT_TRUE(got.hashes == want.hashes) << "the loaded run's log is not the English replay's";
  // On the command line: it loads as it is, and a --language against it is refused.
  support::TempDir cli;
  support::PutDataSet({}, cli);
  { std::ofstream(cli.path / "state.txt", std::ios::binary) << state; }
  const support::Run ok = support::RunCommandLine({"--headless", "--load-state", "state.txt", "--data-dir", "."}, cli);
  EXPECT_EQ(ok.exitCode, 3) << ok.err;
  const support::Run against =
      support::RunCommandLine({"--headless", "--load-state", "state.txt", "--data-dir", ".", "--language", "fi"}, cli);
  EXPECT_EQ(against.exitCode, 2) << against.err;
  EXPECT_NE(against.err.find("the state state.txt is a run in en"), std::string::npos) << against.err;
}

// A state's data set is the files its run read: an English state depends on
// the English pictures, a Finnish one never read them.
TEST(SaveStates, TheDataSetOfAStateIsWhatItsLanguageReads) {
  const std::string states[] = {DemoStateAt(3000), DemoStateAt(3000, 1)};
  const std::string finnishTitle = support::ReadFile(support::DataSetDir() / "alku2.pcx");
  const struct {
    const char* name;
    uint8_t language;
    support::RunOptions data;
    bool loads;
  } cases[] = {
      {"English, the data set it was saved with", 1, {}, true},
      {"English, no English pictures", 1, {{"alku2.en.pcx", "menu.en.pcx", "loppu.en.pcx"}, {}, {}}, false},
      {"English, the Finnish title as the English", 1, {{}, {{"alku2.en.pcx", finnishTitle}}, {}}, false},
      {"Finnish, no English pictures", 0, {{"alku2.en.pcx", "menu.en.pcx", "loppu.en.pcx"}, {}, {}}, true},
      {"Finnish, the Finnish title as the English", 0, {{}, {{"alku2.en.pcx", finnishTitle}}, {}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempDir dir;
    support::PutDataSet(c.data, dir);
    { std::ofstream(dir.path / "state.txt", std::ios::binary) << states[c.language]; }
    const support::Run run =
        support::RunCommandLine({"--headless", "--load-state", "state.txt", "--data-dir", "."}, dir);
    EXPECT_EQ(run.exitCode, c.loads ? 3 : 2) << run.err;
    EXPECT_EQ(run.err.find("saved with another data set") != std::string::npos, !c.loads) << run.err;
    // Without English pictures an English run reads what a Finnish one does,
    // so a state saved on such a data set loads in either language's run.
    if (!c.data.remove.empty()) {
      EXPECT_EQ(platform::DataFingerprint(dir.path.string(), 1), platform::DataFingerprint(dir.path.string(), 0));
    }
  }
}

// Each way a state can be wrong, and what the player is told.
struct Refusal {
  const char* name;
  std::function<std::string(std::string)> spoil;
  const char* says;
  bool otherData = false;
};

std::string ReplaceLine(std::string text, const std::string& prefix, const std::string& line) {
  const size_t at = text.find(prefix);
  return text.substr(0, at) + line + text.substr(text.find('\n', at));
}

const Refusal kRefusals[] = {
    {"another data set", [](std::string s) { return s; }, "saved with another data set", true},
    {"another version", [](std::string s) { return ReplaceLine(s, "state-version ", "state-version 0.9"); },
     "saved by version 0.9, this is "},
    {"cut short", [](std::string s) { return s.substr(0, s.rfind("state-end")); }, "it has no state-end line"},
    {"cut in the middle of a key's name", [](std::string s) { return s.substr(0, s.find("\ndown ") + 8); },
     "it has no state-end line"},
    {"cut in its end line", [](std::string s) { return s.substr(0, s.rfind("state-end") + 14); },
     "it has no state-end line"},
    // What the file says is shown with its control bytes escaped: a terminal
    // never gets them.
    {"a version with terminal controls",
     [](std::string s) { return ReplaceLine(s, "state-version ", "state-version 1\x1b]0;owned\x07"); },
     "saved by version 1\\x1b]0;owned\\x07, this is "},
    {"a key with terminal controls", [](std::string s) { return ReplaceLine(s, "down ", "down \x1b[2J\x07"); },
     "unknown key '\\x1b[2J\\x07'"},
    {"an edited picture hash",
     [](std::string s) {
       const size_t at = PictureHashAt(s) + 14;
       s[at] = s[at] == '0' ? '1' : '0';
       return s;
     },
     ": tick 700 comes out as"},
    {"an edited machine hash",
     [](std::string s) {
       s[s.size() - 2] = s[s.size() - 2] == '0' ? '1' : '0';
       return s;
     },
     "the machine at tick 700 comes out as"},
    {"a machine hash cut short",
     [](std::string s) {
       s.erase(s.size() - 2, 1);
       return s;
     },
     "state-end wants a tick and 16 hex digits, and may have 16 more"},
    {"an edited event", [](std::string s) { return ReplaceLine(s, "down Right", "down Left"); }, "comes out as"},
    {"an edited wait", [](std::string s) { return ReplaceLine(s, "wait ", "wait 7"); },
     "is not where the timeline ends"},
    {"a wrong end", [](std::string s) { return ReplaceLine(s, "state-end ", "state-end 12 0000000000000000"); },
     "is not where the timeline ends"},
    {"no state at all", [](std::string) { return std::string("wait 10\n"); }, "not a save state"},
    // A day of play and one tick more, its end mark moved along: refused as it
    // stands, before its replay would take the run for as long as it claims.
    {"a timeline past a day of play",
     [](std::string s) {
       const size_t end = s.rfind("state-end ");
       const uint64_t tick = std::stoull(s.substr(end + 10));
       std::string waits;
       for (uint64_t left = platform::kMaxStateTicks + 1 - tick; left > 0;) {
         const uint64_t n = std::min<uint64_t>(left, platform::kMaxScriptCount);
         waits += "wait " + std::to_string(n) + "\n";
         left -= n;
       }
       return s.substr(0, end) + waits + "state-end " + std::to_string(platform::kMaxStateTicks + 1) +
              s.substr(s.find(' ', end + 10));
     },
     "past a day of play"},
};

TEST(SaveStates, ABadStateIsRefusedWithItsReasonOnTheCommandLine) {
  const std::string state = DemoStateAt(700);
  ASSERT_FALSE(state.empty());
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(r.name);
    support::TempDir dir;
    support::RunOptions options;
    if (r.otherData) options.replace["QUORVA.INI"] = "0 1 0 0\r\n";
    support::PutDataSet(options, dir);
    { std::ofstream(dir.path / "state.txt", std::ios::binary) << r.spoil(state); }
    const support::Run run =
        support::RunCommandLine({"--headless", "--load-state", "state.txt", "--data-dir", "."}, dir);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find(r.says), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(std::any_of(run.err.begin(), run.err.end(), [](char c) {
      return c != '\n' && (c < 0x20 || c == 0x7f);
    })) << run.err;
  }
  // The state as saved loads, and the run goes on from it to its own end; so
  // does one an editor put a byte-order mark before.
  for (const std::string& mark : {std::string(), std::string("\xEF\xBB\xBF")}) {
    SCOPED_TRACE(mark.empty() ? "as saved" : "after a byte-order mark");
    support::TempDir dir;
    support::PutDataSet({}, dir);
    { std::ofstream(dir.path / "state.txt", std::ios::binary) << mark << state; }
    const support::Run run = support::RunCommandLine(
        {"--headless", "--load-state", "state.txt", "--data-dir", ".", "--hash-log", "h.txt"}, dir);
    EXPECT_EQ(run.exitCode, 3) << run.err;  // nothing more to play: the input ran out
    EXPECT_NE(support::ReadFile(dir.path / "h.txt").find("700 " + state.substr(PictureHashAt(state), 16)),
              std::string::npos);
  }
}

// A state depends on the data files its run had the program open by its
// refresh, which its state-data line names: another copy of a file the game
// had not opened yet (the results' picture, at the menu) leaves it loadable,
// one of a file it had opened does not. A state that names none (an older
// version's) is checked on the six files it always was.
TEST(SaveStates, AStateNamesTheDataFilesItsRunOpenedAndIsCheckedOnThoseAlone) {
  const std::string atMenu = DemoStateAt(200), later = DemoStateAt(3000);
  auto named = [](const std::string& state) {
    const size_t at = state.find("state-data ") + 11 + 17;
    return state.substr(at, state.find('\n', at) - at);
  };
  EXPECT_EQ(named(atMenu), "QUORVA.INI alku2.pcx menu.pcx bold.fnt");
  EXPECT_EQ(named(later), "QUORVA.INI alku2.pcx menu.pcx bold.fnt zazid2.pcx loppu.pcx");
  const std::string older =
      ReplaceLine(atMenu, "state-data ", "state-data " + platform::DataFingerprint(support::DataSetDir().string()));
  const struct {
    const char* what;
    const std::string& state;
    const char* file;  // replaced in the data set
    int status;        // of --verify
  } cases[] = {
      {"at the menu, another picture of the results", atMenu, "loppu.pcx", 0},
      {"at the menu, another picture of play", atMenu, "zazid2.pcx", 0},
      {"at the menu, another menu picture", atMenu, "menu.pcx", 2},
      {"past the results, another picture of the results", later, "loppu.pcx", 2},
      {"at the menu, naming no files, another picture of the results", older, "loppu.pcx", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    support::TempDir dir;
    support::RunOptions options;
    options.replace[c.file] = "another picture";
    support::PutDataSet(options, dir);
    { std::ofstream(dir.path / "state.txt", std::ios::binary) << c.state; }
    const support::Run run = support::RunCommandLine({"--verify", "state.txt", "--data-dir", "."}, dir);
    EXPECT_EQ(run.exitCode, c.status) << run.out << run.err;
    if (c.status == 2) EXPECT_NE(run.err.find("saved with another data set"), std::string::npos) << run.err;
    if (c.status == 0) EXPECT_NE(run.out.find(", matched\n"), std::string::npos) << run.out;
  }
}

TEST(SaveStates, ARefusedLoadInTheRunLeavesTheGameAsItWas) {
  support::TempDir plainDir;
  const InProcess plain = RunHere(DemoConfig(), nullptr, plainDir);
  const std::string state = DemoStateAt(700);
  for (const Refusal& r : kRefusals) {
    if (r.otherData) continue;
    SCOPED_TRACE(r.name);
    support::TempDir dir;
    std::vector<std::string> notices;
    auto probe = std::make_unique<Probe>();
    probe->notices = &notices;
    bool tried = false;
    probe->atRefresh = [&](uint64_t t) {
      if (t == 4000 && !tried) {
        tried = true;
        platform::LoadStateText(r.spoil(state), "state.txt");
      }
    };
    const InProcess got = RunHere(DemoConfig(), std::move(probe), dir);
    EXPECT_EQ(got.code, plain.code);
    EXPECT_TRUE(got.hashes == plain.hashes) << "the game did not go on as it was";
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].rfind("Can't load state.txt", 0), 0u) << notices[0];
    EXPECT_NE(notices[0].find(r.says), std::string::npos) << notices[0];
  }
}

// A state saved while the demo holds Right, loaded into a live run: once it
// is replayed, Right is the program's only while the player holds it, or
// while an input script that goes on from the state holds it.
TEST(SaveStates, AKeyDownInALoadedStateIsLetGoUnlessThePlayerHoldsIt) {
  const platform::Script demo = Demo();
  const auto right = std::find_if(demo.actions.begin(), demo.actions.end(), [](const platform::ScriptAction& a) {
    return a.kind == platform::ScriptAction::KeyDown && a.key == *host::FindKey("Right");
  });
  ASSERT_NE(right, demo.actions.end());
  const uint64_t end = right->tick + 2;  // Right held for four refreshes from its press
  const std::string state = DemoStateAt(end);
  struct Case {
    const char* what;
    bool held;        // the player holds Right through the load
    bool scripted;    // loaded as --load-state with an --input that lets go of Right 3 refreshes on
    int soon, later;  // the game's Right at the state's end + 2 and + 60
  };
  const Case cases[] = {
      {"not held at the load: let go at the state's end", false, false, 0, 0},
      {"held through the load: stays down", true, false, 1, 1},
      {"let go by the input script that goes on: the script's to let go", false, true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::TempDir dir;
    platform::Config config;
    config.dataDir = support::DataSetDir().string();
    config.startDir = dir.path.string();
    config.record = (dir.path / "record.txt").string();
    if (c.scripted) {
      config.script = platform::ParseScript(state, "state.txt");
      config.clock = config.script.clock;
      config.script.actions.push_back({end + 3, platform::ScriptAction::KeyUp, false, *host::FindKey("Right")});
      config.script.endTick = end + 3;
      config.fastForward = true;
    }
    Shown shown;
    auto live = std::make_unique<LiveProbe>(shown);
    bool loaded = c.scripted;
    std::map<uint64_t, int> table;  // the game's key table for Right at the refreshes after the load
    live->atPoll = [&](LiveProbe& p, uint64_t tick) {
      if (!loaded && tick == 10) {
        loaded = true;
        if (c.held) p.Key("Right", true);
        EXPECT_EQ(platform::LoadStateText(state, "state.txt"), "");
      }
      if (loaded && tick >= end) table[tick] = keyboard::KeyTable[keyboard::kScanRight];
      if (tick == end + 60) platform::RequestQuit();
    };
    EXPECT_EQ(RunFromPowerOn(config, std::move(live)), 0);
    EXPECT_EQ(table[end], 1) << "the restored timeline has it down";
    EXPECT_EQ(table[end + 2], c.soon);
    EXPECT_EQ(table[end + 60], c.later);
    // One release or none, recorded as the game got it.
    const std::string record = support::ReadFile(dir.path / "record.txt");
    const size_t up = record.find("up Right");
    EXPECT_EQ(up != std::string::npos, !c.held) << record;
    if (up != std::string::npos) EXPECT_EQ(record.find("up Right", up + 1), std::string::npos) << record;
  }
}

// The slots' names hold numbers up to 999 999 999: a save past the last one
// would be a file no load sees (F9 would load an older state), so there is
// none, and the refusal says why.
TEST(SaveStates, SlotsEndAtTheLastNumberTheirNamesHold) {
  support::TempDir dir;
  const fs::path states = dir.path / "states";
  fs::create_directories(states);
  { std::ofstream(states / "state-999999998.txt") << "older\n"; }
  { std::ofstream(states / "state-1000000005.txt") << "not ours\n"; }
  std::string why;
  const auto last = platform::SaveStateSlot(states, "last\n", &why);
  ASSERT_TRUE(last) << why;
  EXPECT_EQ(last->file.filename(), "state-999999999.txt");
  EXPECT_EQ(platform::NewestStateSlot(states)->number, 999'999'999);
  for (int attempt = 0; attempt < 2; ++attempt) {
    why.clear();
    EXPECT_FALSE(platform::SaveStateSlot(states, "one too many\n", &why));
    EXPECT_EQ(why, "state-999999999.txt is the last slot there can be");
  }
  EXPECT_EQ(platform::NewestStateSlot(states)->file, last->file);
  EXPECT_EQ(support::ReadFile(last->file), "last\n");
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(states)) ++files;
  EXPECT_EQ(files, 3u) << "a slot past the last, or a temporary file, was left";
}

// XDG_DATA_HOME for one scope: where F5 and F9 find the states folder.
class DataHomeFor {
 public:
  explicit DataHomeFor(const fs::path& home) {
    if (const char* old = std::getenv("XDG_DATA_HOME")) old_ = old;
    setenv("XDG_DATA_HOME", home.c_str(), 1);
  }
  ~DataHomeFor() { setenv("XDG_DATA_HOME", old_.c_str(), 1); }

 private:
  std::string old_;
};

// F5 and F9 that fail say so in the window's notice and on stderr, there in
// full and naming the states folder or the slot's file; the cause is the
// first call's that failed (a folder that can't be made is not "no such file").
TEST(SaveStates, F5AndF9FailuresGoToStderrInFullNamingTheFolder) {
  const platform::Script script = platform::ParseScript("wait 5\npress Space\nwait 400\n", "s.txt");
  platform::Config config;
  config.script = script;
  // The state of this run at refresh 60, and one that claims another picture there.
  std::string good;
  {
    support::TempDir dir;
    auto probe = std::make_unique<Probe>();
    probe->atRefresh = [&](uint64_t t) {
      if (t == 60) good = platform::CurrentState();
      if (t > 60) platform::RequestQuit();
    };
    RunHere(config, std::move(probe), dir);
  }
  ASSERT_FALSE(good.empty());
  const std::string hash = good.substr(PictureHashAt(good), 16);
  const std::string other = (hash[0] == '0' ? "1" : "0") + hash.substr(1);
  std::string spoiled = good;
  spoiled.replace(PictureHashAt(good), 16, other);
  // A place where the folder can't be made: the kernel's own, where mkdir
  // fails (read-only or not permitted, even for root) and a later call would
  // only say the folder is missing.
  const fs::path kernels = "/sys";
  const int made = ::mkdir((kernels / "quorvane").c_str(), 0755);
  const std::string notMade = std::strerror(errno);
  if (made == 0) ::rmdir((kernels / "quorvane").c_str());

  struct Case {
    std::string what;
    bool save;                                        // F5, else F9
    std::function<void(const fs::path& states)> put;  // what the states folder holds first
    std::string notice;
    std::string err;  // with STATES for the folder
    bool inKernels = false;
  };
  auto put = [](std::string name, std::string text) {
    return [name, text](const fs::path& states) {
      fs::create_directories(states);
      std::ofstream(states / name, std::ios::binary) << text;
    };
  };
  const std::vector<Case> cases = {
      {"F9 with no state saved", false, [](const fs::path&) {}, "No saved state to load",
       "quorvane: no saved state to load in STATES\n"},
      {"F9 on a slot that is no state", false, put("state-0002.txt", "junk\n"),
       "Can't load state 2:1: unknown command 'junk'",
       "quorvane: can't load STATES/state-0002.txt:1: unknown command 'junk'\n"},
      {"F9 on a state refused after its replay", false, put("state-0001.txt", spoiled),
       "Can't load state 1: tick 60 comes out as " + hash + ", not " + other,
       "quorvane: can't load STATES/state-0001.txt: tick 60 comes out as " + hash + ", not " + other + "\n"},
      {"F5 past the last slot", true, put("state-999999999.txt", good),
       "Can't save the state: state-999999999.txt is the last slot there can be",
       "quorvane: can't save the state in STATES: state-999999999.txt is the last slot there can be\n"},
      {"F5 where the folder's place is a file", true,
       [](const fs::path& states) {
         fs::create_directories(states.parent_path().parent_path());
         std::ofstream(states.parent_path()) << "a file";
       },
       "Can't save the state: Not a directory", "quorvane: can't save the state in STATES: Not a directory\n"},
      {"F5 where the folder can't be made", true, [](const fs::path&) {}, "Can't save the state: " + notMade,
       "quorvane: can't save the state in STATES: " + notMade + "\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.inKernels && (made == 0 || !fs::is_directory(kernels))) {
      ADD_FAILURE() << "mkdir in " << kernels << " did not fail: no place to try a folder that can't be made";
      continue;
    }
    support::TempDir dir;
    const fs::path home = c.inKernels ? kernels : dir.path / "xdg";
    const DataHomeFor data(home);
    const fs::path states = home / "quorvane" / "states";
    c.put(states);
    std::vector<std::string> notices;
    auto probe = std::make_unique<Probe>();
    probe->notices = &notices;
    bool pressed = false;
    probe->atRefresh = [&](uint64_t t) {
      if (t == 100 && !pressed) {
        pressed = true;
        c.save ? platform::QuickSave() : platform::QuickLoad();
      }
      if (pressed && t > 150) platform::RequestQuit();
    };
    testing::internal::CaptureStderr();
    RunHere(config, std::move(probe), dir);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], c.notice);
    std::string want = c.err;
    want.replace(want.find("STATES"), 6, states.string());
    EXPECT_EQ(err, want);
  }
}

// A load that replays a long way gives the window a look up every
// kReplayLookTicks refreshes: Esc there gives the load up and a stop asked
// for there ends the run once the game is back, its outputs those of the
// session as it was.
TEST(SaveStates, ALoadCanBeGivenUpWhileItReplays) {
  // The demo's state at 700 with two million refreshes more, its hash wrong:
  // the replay would take them all before refusing it.
  std::string state = DemoStateAt(700);
  const size_t end = state.rfind("state-end ");
  const uint64_t longEnd = 700 + 2'000'000;
  state = state.substr(0, end) + "wait 2000000\nstate-end " + std::to_string(longEnd) + " 0123456789abcdef\n";
  const uint64_t loadAt = 4000, quitAt = 6000;
  auto run = [&](bool load, std::function<void(LiveProbe&, uint64_t, uint64_t)> atReplay, Shown& shown,
                 const support::TempDir& dir) {
    platform::Config config = DemoConfig();
    config.dataDir = support::DataSetDir().string();
    config.startDir = dir.path.string();
    config.hashLog = (dir.path / "hashes.txt").string();
    config.record = (dir.path / "record.txt").string();
    config.clock = config.script.clock;
    auto live = std::make_unique<LiveProbe>(shown);
    live->atPoll = [&, loaded = false](LiveProbe&, uint64_t tick) mutable {
      if (load && !loaded && tick == loadAt) {
        loaded = true;
        EXPECT_EQ(platform::LoadStateText(state, "state.txt"), "");
      }
      if (tick == quitAt) platform::RequestQuit();
    };
    live->atReplay = std::move(atReplay);
    return RunFromPowerOn(config, std::move(live));
  };
  support::TempDir plainDir;
  Shown plain;
  ASSERT_EQ(run(false, nullptr, plain, plainDir), 0);
  const std::string plainHashes = support::ReadFile(plainDir.path / "hashes.txt");
  const std::string plainRecord = support::ReadFile(plainDir.path / "record.txt");

  struct Case {
    const char* what;
    std::function<void(LiveProbe&)> act;  // at the replay's third look up
    std::vector<std::string> notices;
    bool quits;  // the run ends at the load, with the game put back
  };
  const Case cases[] = {
      {"Esc", [](LiveProbe& p) { p.Key("Esc", true); }, {"Load of state.txt cancelled"}, false},
      {"a stop asked for", [](LiveProbe&) { platform::RequestQuit(); }, {"Load of state.txt cancelled"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::TempDir dir;
    Shown shown;
    auto atReplay = [&, looks = 0](LiveProbe& p, uint64_t, uint64_t) mutable {
      if (++looks == 3) c.act(p);
    };
    EXPECT_EQ(run(true, atReplay, shown, dir), 0);
    EXPECT_EQ(shown.notices, c.notices);
    // It looked up as it went, with how far it had got of the whole.
    ASSERT_GE(shown.replays.size(), 3u);
    EXPECT_EQ(shown.replays[0].progress, "Loading state.txt: 0% (Esc cancels)");
    EXPECT_GT(shown.replays[0].total, longEnd - 700) << "from the start or the latest checkpoint on its way";
    EXPECT_LE(shown.replays[0].total, longEnd);
    EXPECT_EQ(shown.replays[2].done, 3 * platform::kReplayLookTicks);
    EXPECT_LT(shown.replays.size(), 10u) << "the load was not given up at once";
    // The game went on as it was: the outputs are the plain run's, up to the
    // load when the run ended there.
    const std::string hashes = support::ReadFile(dir.path / "hashes.txt");
    const std::string record = support::ReadFile(dir.path / "record.txt");
    if (c.quits) {
      const std::string upToLoad = plainHashes.substr(0, plainHashes.find("\n" + std::to_string(loadAt + 1) + " ") + 1);
      EXPECT_TRUE(hashes.substr(0, upToLoad.size()) == upToLoad) << "the hash log is not the session's";
      EXPECT_LE(hashes.size(), upToLoad.size() + 100) << "the run did not end at the load";
      // Up to its closing wait and end line, which say where and how this one stopped.
      std::string events = record.substr(0, record.rfind("end "));
      EXPECT_TRUE(record.substr(events.size()).find(" signal ") != std::string::npos) << record.substr(events.size());
      if (const size_t wait = events.rfind("wait ");
          wait != std::string::npos && events.find('\n', wait) + 1 == events.size())
        events.resize(wait);
      EXPECT_TRUE(plainRecord.substr(0, events.size()) == events) << "the recording is not the session's";
      EXPECT_GT(std::count(record.begin(), record.end(), '\n'), 50) << record;
    } else {
      EXPECT_TRUE(hashes == plainHashes) << "the game did not go on as it was";
      EXPECT_TRUE(record == plainRecord) << "the recording is not the session's";
    }
  }
}

// Opens and closes the write end of `fifo` for as long as it lives, so that a
// reader that opened the FIFO blocking gets its end of file at once instead of
// waiting forever: what it read (nothing) then fails the test.
class FifoUnblocker {
 public:
  explicit FifoUnblocker(const fs::path& fifo)
      : thread_([this, fifo] {
          while (!done_) {
            const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
        }) {}
  ~FifoUnblocker() {
    done_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> done_ = false;
  std::thread thread_;
};

// XDG_DATA_HOME, where the slots are, set to `dir` for as long as it lives.
class DataHomeAt {
 public:
  explicit DataHomeAt(const fs::path& dir) {
    if (const char* was = std::getenv("XDG_DATA_HOME")) was_ = was;
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
  }
  ~DataHomeAt() {
    if (was_)
      setenv("XDG_DATA_HOME", was_->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }

 private:
  std::optional<std::string> was_;
};

// A slot or a --load-state that is no regular file (a FIFO, whose opening
// would wait for a writer; a directory; a device, which never ends) is refused
// with what it is, without waiting.
TEST(SaveStates, OnlyARegularFileIsReadAsAState) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* says;
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, "a FIFO, not a regular file"},
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }, "a directory, not a regular file"},
      {"a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "a device, not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // On the command line.
    {
      support::TempDir dir;
      support::PutDataSet({}, dir);
      c.make(dir.path / "state.txt");
      FifoUnblocker unblock(dir.path / "state.txt");
      const support::Run run =
          support::RunCommandLine({"--headless", "--load-state", "state.txt", "--data-dir", "."}, dir);
      EXPECT_EQ(run.exitCode, 2) << run.err;
      EXPECT_EQ(run.err, std::string("state.txt:0: ") + c.says + "\n");
    }
    // F9, the newest slot.
    support::TempDir home;
    DataHomeAt dataHome(home.path);
    fs::create_directories(platform::StatesDirectory());
    c.make(platform::StatesDirectory() / "state-0002.txt");
    support::TempDir dir;
    std::vector<std::string> notices;
    {
      FifoUnblocker unblock(platform::StatesDirectory() / "state-0002.txt");
      auto probe = std::make_unique<Probe>();
      probe->notices = &notices;
      probe->atRefresh = [tried = false](uint64_t t) mutable {
        if (t == 4000 && !tried) tried = true, platform::QuickLoad();
      };
      RunHere(DemoConfig(), std::move(probe), dir);
    }
    EXPECT_EQ(notices, std::vector<std::string>{std::string("Can't load state 2: ") + c.says});
  }
}

TEST(SaveStates, SlotsAreNumberedWrittenWholeAndNeverReplaced) {
  support::TempDir dir;
  const fs::path states = dir.path / "states";
  std::string why;
  EXPECT_FALSE(platform::NewestStateSlot(states));
  const auto first = platform::SaveStateSlot(states, "one\n", &why);
  ASSERT_TRUE(first) << why;
  EXPECT_EQ(first->file.filename(), "state-0001.txt");
  { std::ofstream(states / "state-0007.txt") << "the player's\n"; }
  { std::ofstream(states / "state-x.txt") << "not ours\n"; }
  const auto next = platform::SaveStateSlot(states, "two\n", &why);
  ASSERT_TRUE(next) << why;
  EXPECT_EQ(next->number, 8);
  EXPECT_EQ(support::ReadFile(states / "state-0007.txt"), "the player's\n");
  EXPECT_EQ(support::ReadFile(next->file), "two\n");
  EXPECT_EQ(platform::NewestStateSlot(states)->number, 8);
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(states)) ++files;
  EXPECT_EQ(files, 4u) << "a temporary file was left behind";
}

}  // namespace
