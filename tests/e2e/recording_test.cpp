// Recordings, shots from the command line and where the data are found.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datadir.h"
#include "support/harness.h"

namespace fs = std::filesystem;

namespace {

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

  // The same keys in Finnish part from the English run at the first menu.
  support::RunOptions finnish;
  finnish.extraArgs = {"--hash-log", "fi.hash"};
  support::TempDir third;
  ASSERT_EQ(support::RunQuorvane(script, finnish, third).exitCode, 3);
  const std::string finnishHashes = support::ReadFile(third.path / "fi.hash");
  ASSERT_EQ(finnishHashes.size(), liveHashes.size());
  EXPECT_FALSE(finnishHashes == liveHashes);
  EXPECT_TRUE(finnishHashes.substr(0, 100) == liveHashes.substr(0, 100));  // the title is the same picture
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
