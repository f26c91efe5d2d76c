// The hall of fame: a game that ends is kept with the recording that proves
// it, only once a replay of that recording in another process has given the
// same score and machine hash; `--verify` proves a kept file as it stands, and
// `--scores` lists the hall with a damaged file refused beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/fixtures.h"
#include "e2e/live_probe.h"
#include "game/score.h"
#include "hall.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/run.h"
#include "platform/session/records.h"
#include "program.h"
#include "support/harness.h"

namespace {

using fixtures::kPastTitle;

// The options screen from the main menu: the difficulty raised `raise` times
// (10, 40, 70), collect mode toggled when asked, back with B and up to the
// main menu's second item, a new game, where its cursor starts.
std::string NewGame(int raise, bool collect) {
  std::string s = kPastTitle;
  if (raise == 0 && !collect) return s + "press Enter\n";
  s += "press Down\npress Down\npress Enter\nwait 5\npress Up\n";
  s += fixtures::Repeat("press Enter\nwait 2\n", raise);
  if (collect) s += "press Down\npress Enter\nwait 2\n";
  return s + "press b\nwait 5\npress Up\npress Up\npress Enter\n";
}

// From the game's start: past the intro, a few frames, then Esc, or no key
// until the worm meets a wall; then the end picture and the results.
const std::string kEsc = "wait 60\nhold Enter 2\nwait 30\nhold Esc 3\n";
const std::string kCrash = "wait 60\nhold Enter 2\nwait 3000\n";
const std::string kResults = "wait 400\npress Space\nwait 20\npress Space\nwait 60\n";

struct Kept {
  int code = -1;
  uint64_t shownScore = 0;  // what the band showed at the run's end
  platform::Hall hall;
};

// Runs `script` in this process with the hall of fame kept in `folder`,
// checked by `check`; the keeping is switched off again whatever happens.
Kept PlayAndKeep(const std::string& script, const support::TempDir& data, const std::filesystem::path& folder,
                 platform::RecordChecker check) {
  struct Off {
    ~Off() { platform::KeepRecords({}, {}); }
  } off;
  platform::KeepRecords(folder, std::move(check));
  platform::Config config;
  config.dataDir = data.path.string();
  config.script = platform::ParseScript(script, "game.txt");
  Kept k;
  k.code = RunFromPowerOn(std::move(config), platform::MakeHeadlessBackend());
  for (int d = 9; d >= 0; --d) k.shownScore = k.shownScore * 10 + game::ScoreDigits[d];
  k.shownScore *= 10;
  k.hall = platform::ReadHall(folder);
  return k;
}

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(HallOfFame, EveryWayAGameEndsIsKeptAndItsFileReplaysToItsScoreAndMachine) {
  support::TempDir data;
  support::PutDataSet(fixtures::Fixtures(), data);
  struct Case {
    const char* name;
    int raise;
    bool collect;
    const std::string& ending;
    int difficulty;
    bool crashed;
  };
  const Case cases[] = {
      {"Esc, length 10", 0, false, kEsc, 10, false},
      {"a crash, length 10", 0, false, kCrash, 10, true},
      {"a crash, length 40", 1, false, kCrash, 40, true},
      {"Esc, length 70", 2, false, kEsc, 70, false},
      {"a crash in collect mode, length 10", 0, true, kCrash, 10, true},
      {"Esc in collect mode, length 70", 2, true, kEsc, 70, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempDir hall;
    const Kept k = PlayAndKeep(NewGame(c.raise, c.collect) + c.ending + kResults, data, hall.path,
                               ChildChecker(support::QuorvaneBin(), data.path.string(), hall.path));
    ASSERT_TRUE(k.hall.refused.empty()) << k.hall.refused[0].why;
    ASSERT_EQ(k.hall.entries.size(), 1u);
    const platform::Record& r = k.hall.entries[0].record;
    EXPECT_EQ(r.difficulty, c.difficulty);
    EXPECT_EQ(r.collect, c.collect);
    EXPECT_EQ(r.crashed, c.crashed);
    EXPECT_EQ(r.level, 1);
    EXPECT_EQ(r.score, k.shownScore);
    EXPECT_GT(r.score, c.crashed ? 1000u : 100u);
    ASSERT_EQ(r.splits.size(), 1u);
    EXPECT_EQ(r.splits[0] * 10ull, r.score);
    EXPECT_GT(r.playTicks, r.splits[0]);

    // The kept file, as it stands, proves itself.
    const support::Run v =
        support::RunCommandLine({"--verify", k.hall.entries[0].file.string(), "--data-dir", data.path.string()}, data);
    EXPECT_EQ(v.exitCode, 0) << v.out << v.err;
    std::smatch m;
    const std::regex line(": tick [0-9]+, machine ([0-9a-f]{16}), score ([0-9]+), matched\n");
    ASSERT_TRUE(std::regex_search(v.out, m, line)) << v.out;
    EXPECT_EQ(std::stoull(m[1].str(), nullptr, 16), r.machine);
    EXPECT_EQ(std::stoull(m[2].str()), r.score);
  }
}

// The menu's Watch plays a record as `quorvane --watch FILE` does: in the
// window at the real pace, the game given the recording's keys and none of
// the player's (so it reaches the record's own machine hash, which a single
// key more would change), ending at the recording's end; or, at Esc, there.
TEST(HallOfFame, AWatchGivesTheGameTheRecordsKeysAloneAndEndsAtItsEnd) {
  support::TempDir data;
  support::PutDataSet(fixtures::Fixtures(), data);
  support::TempDir hall;
  const Kept k = PlayAndKeep(NewGame(1, false) + kEsc + kResults, data, hall.path,
                             ChildChecker(support::QuorvaneBin(), data.path.string(), hall.path));
  ASSERT_EQ(k.hall.entries.size(), 1u);
  const platform::HallEntry& e = k.hall.entries[0];
  const platform::Script record = platform::LoadScript(e.file.string());
  ASSERT_TRUE(record.state);
  const uint64_t end = record.endTick;

  struct Case {
    const char* what;
    uint64_t escAt;  // 0: never
    int code;
    uint64_t endTick;
  };
  const Case cases[] = {
      {"the player's keys all along", 0, 3, end},
      {"Esc half way", end / 2, 0, end / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shown shown;
    auto live = std::make_unique<LiveProbe>(shown, true);
    // Every key a player might try on a game: arrows, Enter, Space, a letter,
    // and F9; each pressed and let go in turn.
    live->atPoll = [&c, end](LiveProbe& p, uint64_t tick) {
      // A watch that went past its recording would go on for good.
      if (tick > end + 70) platform::RequestQuit(platform::Ending::Window);
      static const char* const kKeys[] = {"Left", "Up", "Enter", "Space", "b", "Right", "F9", "Down"};
      const char* key = kKeys[(tick / 7) % std::size(kKeys)];
      if (tick % 7 == 1) p.Key(key, true);
      if (tick % 7 == 4) p.Key(key, false);
      if (c.escAt && tick == c.escAt) p.Key("Esc", true);
    };
    platform::Config config;
    config.dataDir = data.path.string();
    config.script = record;
    config.watch = true;
    EXPECT_EQ(RunFromPowerOn(std::move(config), std::move(live)), c.code);
    const std::optional<platform::ScriptEnd>& ended = platform::SessionEnd();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->tick, c.endTick);
    if (!c.escAt) {
      ASSERT_TRUE(ended->machine);
      EXPECT_EQ(*ended->machine, e.record.machine) << "the game was given a key of the player's";
    }
  }
}

TEST(HallOfFame, AGameWhoseCheckFailsIsNotKept) {
  support::TempDir data;
  support::PutDataSet(fixtures::Fixtures(), data);
  const std::string script = NewGame(0, false) + kEsc + kResults;
  using Checker = std::function<platform::RecordChecker(const std::filesystem::path& hall)>;
  struct Case {
    const char* name;
    Checker check;
  };
  const Case cases[] = {
      {"another score",
       [](const std::filesystem::path&) {
         return [](const std::string&) { return platform::CheckResult{true, 10, 0, ""}; };
       }},
      {"the replay did not run",
       [](const std::filesystem::path&) {
         return [](const std::string&) { return platform::CheckResult{false, 0, 0, "it stopped"}; };
       }},
      {"the same score on another machine",
       [&](const std::filesystem::path& hall) {
         return [real = ChildChecker(support::QuorvaneBin(), data.path.string(), hall)](const std::string& text) {
           platform::CheckResult c = real(text);
           c.machine ^= 1;
           return c;
         };
       }},
      {"a data set that is not the game's",
       [](const std::filesystem::path& hall) {
         return ChildChecker(support::QuorvaneBin(), (support::SourceDir() / "tests").string(), hall);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempDir hall;
    const Kept k = PlayAndKeep(script, data, hall.path, c.check(hall.path));
    EXPECT_TRUE(k.hall.entries.empty());
    EXPECT_TRUE(k.hall.refused.empty());
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::is_empty(hall.path, ec)) << "the check's file was left behind";
  }
}

// A load replays games that have been played already; a game whose start the
// session only replayed is not one played here. A record's own recording,
// loaded, ends its replay right at the game's end picture; a game played after
// the load is kept.
TEST(HallOfFame, AGameALoadPutsBackIsNotKeptAgain) {
  support::TempDir data, hall;
  support::PutDataSet(fixtures::Fixtures(), data);
  const auto check = ChildChecker(support::QuorvaneBin(), data.path.string(), hall.path);
  const Kept first = PlayAndKeep(NewGame(0, false) + kEsc + kResults, data, hall.path, check);
  ASSERT_EQ(first.hall.entries.size(), 1u);
  const std::string record = Read(first.hall.entries[0].file);
  // Nothing after the load; then a game played after it, which is kept.
  const struct {
    std::string after;
    size_t kept;
  } cases[] = {{"wait 100\n", 1}, {kResults + "press Enter\n" + kEsc + kResults, 2}};
  for (const auto& [after, kept] : cases) {
    SCOPED_TRACE(after);
    struct Off {
      ~Off() { platform::KeepRecords({}, {}); }
    } off;
    platform::KeepRecords(hall.path, check);
    platform::Config config;
    config.dataDir = data.path.string();
    config.script = platform::ParseScript(record, "run.txt");
    config.fastForward = true;
    platform::Script more = platform::ParseScript(after, "after.txt");
    for (platform::ScriptAction& a : more.actions) a.tick += config.script.endTick;
    config.script.actions.insert(config.script.actions.end(), more.actions.begin(), more.actions.end());
    config.script.endTick += more.endTick;
    RunFromPowerOn(std::move(config), platform::MakeHeadlessBackend());
    EXPECT_EQ(platform::ReadHall(hall.path).entries.size(), kept);
  }
}

TEST(HallOfFame, TheTableListsTheRestWhenAFileIsDamagedAndSaysWhy) {
  support::TempDir data;
  support::PutDataSet(fixtures::Fixtures(), data);
  const std::filesystem::path folder = platform::HallDirectory();
  std::filesystem::remove_all(folder);
  const Kept k = PlayAndKeep(NewGame(0, false) + kEsc + kResults, data, folder,
                             ChildChecker(support::QuorvaneBin(), data.path.string(), folder));
  ASSERT_EQ(k.hall.entries.size(), 1u);
  const std::string good = Read(k.hall.entries[0].file);
  // The same game with its score raised by hand.
  std::string edited = good;
  const std::string score = "# record-score " + std::to_string(k.hall.entries[0].record.score) + "\n";
  edited.replace(edited.find(score), score.size(), "# record-score 99999990\n");
  std::ofstream(folder / "run-edited.txt", std::ios::binary) << edited;
  std::ofstream(folder / "run-short.txt", std::ios::binary) << good.substr(0, good.size() / 2);

  const support::Run run = support::RunCommandLine({"--scores", "--splits"}, data);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Length 10, growth"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" " + std::to_string(k.hall.entries[0].record.score) + " "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("level 1: "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("99999990"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("run-edited.txt refused: it has been changed since it was kept"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("run-short.txt refused: "), std::string::npos) << run.err;
  std::filesystem::remove_all(folder);
}

// The splits as the window tells them, through a real run of the bundled
// recording (levels 2 and 3 by their codes, a pickup run, level 1 completed
// and the game ended on level 2): each level's end and each game's end get
// their notice, without a best at first, and with the first run's bests the
// second time; the level a game ended on gives no best.
TEST(HallOfFame, EachLevelsEndTellsItsSplitAndTheBestKept) {
  struct Notices final : platform::Backend {
    std::vector<std::string>* lines;
    explicit Notices(std::vector<std::string>* l) : lines(l) {}
    bool Live() const override { return false; }
    void Notice(std::string_view line) override {
      if (line.rfind("Level ", 0) == 0) lines->push_back(std::string(line.substr(0, line.find(". "))));
    }
  };
  const std::string demo = support::ReadFile(support::SourceDir() / "data" / "demo.txt");
  support::TempDir data, hall;
  support::PutDataSet({}, data);
  auto play = [&] {
    struct Off {
      ~Off() { platform::KeepRecords({}, {}); }
    } off;
    // Trusted as it stands: the check is not what this looks at.
    platform::KeepRecords(hall.path, [](const std::string& text) {
      platform::Record r;
      const std::string why = platform::ParseRecord(text, r);
      return platform::CheckResult{why.empty(), r.score, r.machine, why};
    });
    platform::Config config;
    config.dataDir = data.path.string();
    config.script = platform::ParseScript(demo, "demo.txt");
    std::vector<std::string> lines;
    EXPECT_EQ(RunFromPowerOn(std::move(config), std::make_unique<Notices>(&lines)), 0);
    return lines;
  };
  const std::vector<std::string> first = play();
  ASSERT_EQ(first.size(), 5u) << ::testing::PrintToString(first);
  const std::regex split(R"(Level ([0-9]): ([0-9]+\.[0-9]) s)");
  std::smatch m;
  for (const std::string& line : first) EXPECT_TRUE(std::regex_match(line, m, split)) << line;
  ASSERT_TRUE(std::regex_match(first[3], m, split));
  EXPECT_EQ(m[1], "1") << "the completed level's end, at the next intro";
  const std::string completed = m[2];
  const std::vector<std::string> second = play();
  ASSERT_EQ(second.size(), first.size()) << ::testing::PrintToString(second);
  for (size_t i = 0; i < first.size(); ++i)
    EXPECT_EQ(second[i], i == 3 ? first[i] + ", best " + completed + " s" : first[i]) << i;
}

}  // namespace
