// Recordings, shots from the command line and where the data are found.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "datadir.h"
#include "e2e/live_probe.h"
#include "e2e/spawn.h"
#include "platform/run.h"
#include "program.h"
#include "support/harness.h"

namespace fs = std::filesystem;

namespace {

// The program in a child of this process (the game's state is the process's
// own) on the data set in `dir`, live through the probe, which `atPoll` plays
// the player with: recording into live.rec, hashes into live.hash, stdout
// into live.out. Its exit status (-1: no end within the limit).
int RunLive(const std::string& script, std::function<void(LiveProbe&, uint64_t)> atPoll, const support::TempDir& dir) {
  support::PutDataSet({}, dir);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen((dir.path / "live.out").c_str(), "w", stdout)) _exit(127);
    platform::Config config;
    config.dataDir = config.startDir = dir.path.string();
    config.script = platform::ParseScript(script, "script.txt");
    config.record = "live.rec";
    config.hashLog = "live.hash";
    Shown shown;
    auto probe = std::make_unique<LiveProbe>(shown);
    probe->atPoll = std::move(atPoll);
    const int code = RunFromPowerOn(std::move(config), std::move(probe));
    std::fflush(stdout);
    _exit(code);
  }
  return spawn::AwaitEnd(pid, std::chrono::seconds(60));
}

// The tick of a hash log's last line.
std::string LastTick(const std::string& hashes) {
  const size_t from = hashes.rfind('\n', hashes.size() - 2) + 1;
  return hashes.substr(from, hashes.find(' ', from) - from);
}

const std::string kToMenu = "wait 5\npress Space\nwait 200\npress Down\n";
// A game to the text results, whose lines are written by tick 850.
const std::string kToResults =
    "wait 5\npress Space\nwait 204\npress Enter\nwait 59\nhold Enter 2\nwait 158\nhold Esc 3\nwait 397\n"
    "press Space\nwait 20\n";

TEST(Recording, AHeadlessRecordingReplaysToTheSameRefreshes) {
  const std::string script =
      "clock 08:15:00.00\n"
      "wait 5\npress Space\nwait 160\npress Down\nwait 5\npress Enter\nwait 20\n"
      "type 2907\nwait 3\npress Enter\nwait 40\nhold Enter 1\n"
      "hold Left 10\nwait 20\nhold Right 15\nwait 10\nhold Esc 2\nwait 300\n"
      "press Space\nwait 30\npress Space\nwait 30\n";
  support::RunOptions record;
  record.extraArgs = {"--record", "session.rec", "--hash-log", "live.hash"};
  support::TempDir first;
  support::Run live = support::RunQuorvane(script, record, first);
  ASSERT_EQ(live.exitCode, 3) << live.err;

  const std::string recording = support::ReadFile(first.path / "session.rec");
  EXPECT_EQ(recording.rfind("clock 08:15:00.00\n", 0), 0u) << recording;
  EXPECT_NE(recording.find("down Left\n"), std::string::npos);
  EXPECT_NE(recording.find("wait "), std::string::npos);

  support::RunOptions replay;
  replay.extraArgs = {"--hash-log", "replay.hash"};
  support::TempDir second;
  support::Run again = support::RunQuorvane(recording, replay, second);
  EXPECT_EQ(again.exitCode, 3) << again.err;
  EXPECT_EQ(again.out, live.out);
  // The live run ended where its script did, and so does the replay.
  std::string liveHashes = support::ReadFile(first.path / "live.hash");
  std::string replayHashes = support::ReadFile(second.path / "replay.hash");
  ASSERT_FALSE(liveHashes.empty());
  EXPECT_TRUE(replayHashes == liveHashes);
}

// A run in English names its language in the recording, so that the replay
// draws the same menus with no option given; a command line asking for the
// other language is refused rather than giving a run that was never played.
TEST(Recording, ARunInEnglishReplaysInEnglishToItsOwnHashLog) {
  const std::string script =
      "clock 09:00:00.00\n"
      "wait 5\npress Space\nwait 160\npress Down\npress Down\npress Enter\nwait 10\npress Enter\n"
      "press b\nwait 10\npress Up\npress Enter\nwait 10\ntype 2907\npress Enter\nwait 40\n"
      // The intro, a moment of play, the results, back to the menu.
      "hold Enter 2\nwait 10\nhold Esc 3\nwait 400\npress Space\nwait 20\npress Space\nwait 60\n";
  support::RunOptions record;
  record.extraArgs = {"--language", "en", "--record", "session.rec", "--hash-log", "live.hash"};
  support::TempDir first;
  const support::Run live = support::RunQuorvane(script, record, first);
  ASSERT_EQ(live.exitCode, 3) << live.err;
  const std::string recording = support::ReadFile(first.path / "session.rec");
  EXPECT_EQ(recording.rfind("clock 09:00:00.00\nlanguage en\nwait ", 0), 0u) << recording;
  const std::string liveHashes = support::ReadFile(first.path / "live.hash");
  ASSERT_FALSE(liveHashes.empty());

  const struct {
    std::vector<std::string> args;
    int exitCode;
    bool sameHashes;
  } replays[] = {
      {{}, 3, true},
      {{"--language", "en"}, 3, true},
      {{"--language", "fi"}, 2, false},
  };
  for (const auto& r : replays) {
    SCOPED_TRACE(r.args.empty() ? "no option" : r.args[1]);
    support::RunOptions replay;
    replay.extraArgs = r.args;
    replay.extraArgs.insert(replay.extraArgs.end(), {"--hash-log", "replay.hash"});
    support::TempDir second;
    const support::Run again = support::RunQuorvane(recording, replay, second);
    EXPECT_EQ(again.exitCode, r.exitCode) << again.err;
    const std::string replayHashes = support::ReadFile(second.path / "replay.hash");
    if (r.sameHashes) {
      EXPECT_TRUE(replayHashes == liveHashes);
    }
    if (r.exitCode == 2) {
      EXPECT_EQ(again.err, "quorvane: --language fi, but the input script script.txt is a run in en\n");
      EXPECT_EQ(again.out, "");
    }
  }

  // The same keys in Finnish part from the English run at the title, which
  // is an English picture; on a data set without the English pictures, only
  // at the first menu.
  support::RunOptions finnish;
  finnish.extraArgs = {"--hash-log", "fi.hash"};
  support::TempDir third;
  ASSERT_EQ(support::RunQuorvane(script, finnish, third).exitCode, 3);
  const std::string finnishHashes = support::ReadFile(third.path / "fi.hash");
  ASSERT_EQ(finnishHashes.size(), liveHashes.size());
  EXPECT_FALSE(finnishHashes.substr(0, 100) == liveHashes.substr(0, 100));
  support::RunOptions ownData = record;
  ownData.remove = {"alku2.en.pcx", "menu.en.pcx", "loppu.en.pcx"};
  support::TempDir fourth;
  ASSERT_EQ(support::RunQuorvane(script, ownData, fourth).exitCode, 3);
  const std::string ownHashes = support::ReadFile(fourth.path / "live.hash");
  ASSERT_EQ(ownHashes.size(), liveHashes.size());
  EXPECT_FALSE(finnishHashes == ownHashes);
  EXPECT_TRUE(finnishHashes.substr(0, 100) == ownHashes.substr(0, 100));  // the title is the same picture
}

// However a session ends, its recording says where and how, and replays to
// that end: the same status, the same hash log line for line and no longer,
// the same text.
TEST(Recording, EachWayASessionEndsIsKeptAndReplaysToTheSameEnd) {
  const std::vector<std::string> record = {"--record", "live.rec", "--hash-log", "live.hash"};
  // Headless, as a signal or a closed stdout finds the run: its script waits for them.
  auto spawned = [&](const support::TempDir& dir, const std::string& out, int signal) {
    support::PutDataSet({}, dir);
    std::ofstream(dir.path / "script.txt") << kToMenu << "wait 100000000\n";
    std::vector<std::string> args = {"--input", "script.txt"};
    args.insert(args.end(), record.begin(), record.end());
    const pid_t pid = spawn::Spawn(dir, args, out);
    if (signal != 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      kill(pid, signal);
    }
    return spawn::AwaitEnd(pid, std::chrono::seconds(10));
  };
  auto scripted = [&](const std::string& script) {
    return [&record, script](const support::TempDir& dir) {
      support::RunOptions options;
      options.extraArgs = record;
      const support::Run run = support::RunQuorvane(script, options, dir);
      std::ofstream(dir.path / "live.out") << run.out;
      return run.exitCode;
    };
  };
  const struct {
    const char* how;
    std::function<int(const support::TempDir&)> live;
    int code;
    bool sameText;  // the live run's stdout was there to compare
  } cases[] = {
      // The window closed at refresh 777, well before the ten idle minutes
      // a replay without the end would run to.
      {"window",
       [](const support::TempDir& dir) {
         return RunLive(
             kToMenu,
             [](LiveProbe&, uint64_t tick) {
               if (tick >= 777) platform::RequestQuit(platform::Ending::Window);
             },
             dir);
       },
       0, true},
      {"signal", [&](const support::TempDir& dir) { return spawned(dir, (dir.path / "live.out").string(), SIGTERM); },
       0, true},
      {"stdout", [&](const support::TempDir& dir) { return spawned(dir, "", 0); }, 0, false},
      // The menu's last item, the credits and the program's own exit.
      {"quit",
       scripted(kToMenu + "wait 5\npress Down\nwait 5\npress Down\nwait 5\npress Down\nwait 5\npress Enter\n"
                          "wait 3000\n"),
       0, true},
      // A closing wait: the recording's last key is at 127, the input runs out at 255.
      {"input", scripted("wait 5\npress Space\nwait 120\npress Down\nwait 128\n"), 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    support::TempDir live;
    ASSERT_EQ(c.live(live), c.code) << support::ReadFile(live.path / ".stderr");
    const std::string recording = support::ReadFile(live.path / "live.rec");
    const std::string hashes = support::ReadFile(live.path / "live.hash");
    ASSERT_FALSE(hashes.empty());
    // The end line, with the machine hash there.
    const std::string end = "end " + LastTick(hashes) + " " + c.how + " ";
    const size_t at = recording.rfind("\nend ") + 1;
    EXPECT_TRUE(std::regex_match(recording.substr(at), std::regex(end + "[0-9a-f]{16}\n")))
        << "not " << end << "HASH: " << recording.substr(recording.size() - 60);

    support::RunOptions replay;
    replay.extraArgs = {"--hash-log", "replay.hash"};
    support::TempDir again;
    const support::Run run = support::RunQuorvane(recording, replay, again);
    EXPECT_EQ(run.exitCode, c.code) << run.err;
    const std::string replayed = support::ReadFile(again.path / "replay.hash");
    EXPECT_TRUE(replayed == hashes) << "the replay ends at tick " << LastTick(replayed) << ", the session at "
                                    << LastTick(hashes);
    if (c.sameText) {
      EXPECT_EQ(run.out, support::ReadFile(live.path / "live.out"));
    }
  }
}

// A recording from before the end line replays as it always did: headless
// the first key read after its last key ends the run, in the window the
// player takes over. One with its end stops there in the window too.
TEST(Recording, ARecordingWithoutAnEndReplaysAsBefore) {
  const std::string old =
      "clock 08:00:00.00\nwait 5\ndown Space\nwait 1\nup Space\nwait 120\ndown Down\nwait 1\nup Down\n";
  const std::string ended = old + "wait 128\nend 255 input\n";
  auto closeAt600 = [](LiveProbe&, uint64_t tick) {
    if (tick >= 600) platform::RequestQuit(platform::Ending::Window);
  };
  const struct {
    const char* what;
    const std::string& script;
    bool live;
    int code;
    const char* lastTick;
  } cases[] = {
      {"an old recording, headless", old, false, 3, "134"},
      {"an old recording in the window", old, true, 0, "600"},
      {"a recording with its end, in the window", ended, true, 3, "255"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    support::TempDir dir;
    int code = -1;
    if (c.live) {
      code = RunLive(c.script, closeAt600, dir);
    } else {
      support::RunOptions options;
      options.extraArgs = {"--hash-log", "live.hash"};
      const support::Run run = support::RunQuorvane(c.script, options, dir);
      code = run.exitCode;
      EXPECT_EQ(run.err, std::string("input ended at tick ") + c.lastTick + "\n");
    }
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(LastTick(support::ReadFile(dir.path / "live.hash")), c.lastTick);
  }
}

// F5 and F9 on the text results: the load's replay goes over the results
// again, but stdout has their lines once, as the replay of the recording
// prints them.
TEST(Recording, TheStdoutEchoFollowsTheKeptTimelineThroughALoad) {
  support::TempDir live;
  std::string state;
  bool saved = false, loaded = false;
  const int code = RunLive(
      kToResults,
      [&](LiveProbe&, uint64_t tick) {
        if (tick == 871 && !saved) {
          saved = true;
          state = platform::CurrentState();
        } else if (tick == 901 && !loaded) {
          loaded = true;
          platform::LoadStateText(state, "state 1");
        } else if (loaded && tick >= 931) {
          platform::RequestQuit(platform::Ending::Window);
        }
      },
      live);
  ASSERT_EQ(code, 0);
  const std::string out = support::ReadFile(live.path / "live.out");
  const size_t first = out.find("Your Score: ");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find("Your Score: ", first + 1), std::string::npos) << out;

  support::RunOptions replay;
  replay.extraArgs = {"--hash-log", "replay.hash"};
  support::TempDir again;
  const support::Run run = support::RunQuorvane(support::ReadFile(live.path / "live.rec"), replay, again);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, out);
  EXPECT_TRUE(support::ReadFile(again.path / "replay.hash") == support::ReadFile(live.path / "live.hash"));
}

TEST(Recording, ShotAtGivesTheSamePictureAsAScriptShot) {
  support::RunOptions options;
  options.extraArgs = {"--shot-at", "200:cli.png", "--shot-at", "5:title.png"};
  support::TempDir dir;
  support::Run run = support::RunQuorvane("wait 5\npress Space\nwait 194\nshot script.png\nwait 10\n", options, dir);
  EXPECT_EQ(run.exitCode, 3) << run.err;
  const std::string cli = support::ReadFile(dir.path / "cli.png");
  ASSERT_FALSE(cli.empty());
  EXPECT_TRUE(cli == support::ReadFile(dir.path / "script.png"));
  EXPECT_FALSE(support::ReadFile(dir.path / "title.png").empty());
}

// The installed share/quorvane beside bin/ is covered by the install test, which
// runs a moved prefix from an empty directory.
TEST(DataDirectory, GivenFirstThenTheWorkingDirectoryWhenItHoldsTheConfiguration) {
  support::TempDir dir;
  fs::create_directories(dir.path / "prefix" / "bin");
  fs::create_directories(dir.path / "prefix" / "share" / "quorvane");
  std::ofstream(dir.path / "prefix" / "share" / "quorvane" / "QUORVA.INI") << "1\n";
  fs::create_directories(dir.path / "work");
  const std::string binary = (dir.path / "prefix" / "bin" / "quorvane").string();
  const fs::path before = fs::current_path();
  fs::current_path(dir.path / "work");

  EXPECT_EQ(FindDataDirectory(std::string("/elsewhere"), binary.c_str()), "/elsewhere");
  std::ofstream("QUORVA.INI") << "0\n";
  EXPECT_EQ(fs::path(FindDataDirectory(std::nullopt, binary.c_str())), fs::current_path());
  fs::remove("QUORVA.INI");
  fs::current_path(before);
}

// The program itself, started beside a build's data set: a working directory
// with the configuration file in any spelling wins over that data set. Its
// configuration here is malformed, so the run shows which one was read.
TEST(DataDirectory, TheWorkingDirectoryCountsWithTheConfigurationInAnyCase) {
  for (const char* name : {"QUORVA.INI", "quorva.ini", "Quorva.Ini"}) {
    SCOPED_TRACE(name);
    support::TempDir dir;
    std::ofstream(dir.path / name) << "abc\n";
    std::ofstream(dir.path / "script.txt") << "wait 5\n";
    const support::Run run = support::RunCommandLine({"--headless", "--input", "script.txt"}, dir);
    EXPECT_EQ(run.exitCode, 106) << run.out << run.err;
    EXPECT_NE(run.out.find("Runtime error 106"), std::string::npos) << run.out;
  }
}

}  // namespace
