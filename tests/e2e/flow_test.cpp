// The whole program, run headless with input scripts: start-up, games through
// each way into them, the results, the quit, and every stop for a bad file.
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "support/harness.h"

namespace {

using fixtures::kPastTitle;
using fixtures::kPlayToMenu;
using fixtures::kQuit;
using fixtures::LevelsReported;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

constexpr const char* kCredits =
    "\nOhjelmointi : Morvak\nGrafiikka   : Morvak\nKentat      : Morvak\n\nQuorvanein versio 1.1\n";

TEST(Flow, NewGameReachesTheResultsAndComesBackToTheMenu) {
  support::TempDir dir;
  auto run = support::RunQuorvane(kPastTitle + "press Enter\n" + kPlayToMenu + kQuit, fixtures::Fixtures(), dir);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.rfind("Quorvane Start up\n\nLoading graphics", 0), 0u) << run.out;
  EXPECT_EQ(LevelsReported(run.out), std::vector<int>{1});
  EXPECT_TRUE(Contains(run.out, "Your Score: ")) << run.out;
  EXPECT_TRUE(Contains(run.out, "Press <ENTER> to continue...")) << run.out;
  EXPECT_TRUE(Contains(run.out, kCredits)) << run.out;
}

TEST(Flow, QuitFromTheFirstMenuShowsTheCreditsAndExitsZero) {
  support::TempDir dir;
  auto run = support::RunQuorvane(kPastTitle + kQuit, fixtures::Fixtures(), dir);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, std::string("Quorvane Start up\n\nLoading graphics\n") + kCredits);
}

// A code for level 4, then "Uusi Yritys" (the cursor waits on it), a wrong code
// (the level of the last game again), the level-1 code, and at last Up twice:
// item 1 is unavailable again, so the cursor stops on "Aloita uusi peli".
TEST(Flow, RetryWrongCodeAndLevelOneCodeAfterAHigherLevel) {
  const std::string codeBox = "press Down\npress Down\npress Enter\nwait 5\n";  // from item 1 to item 3
  const std::string script = kPastTitle + "press Down\npress Enter\nwait 5\ntype 5163\npress Enter\n" + kPlayToMenu +
                             "press Enter\n" + kPlayToMenu +                       // Uusi Yritys
                             codeBox + "type 1234\npress Enter\n" + kPlayToMenu +  // wrong code
                             codeBox + "type 3071\npress Enter\n" + kPlayToMenu +  // level 1
                             "press Up\npress Up\npress Enter\n" + kPlayToMenu + kQuit;
  support::TempDir dir;
  auto run = support::RunQuorvane(script, fixtures::Fixtures(), dir);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(LevelsReported(run.out), (std::vector<int>{4, 4, 4, 1, 1})) << run.out;
}

class LevelCode : public testing::TestWithParam<std::pair<const char*, int>> {};

TEST_P(LevelCode, StartsTheGameAtItsLevel) {
  const auto [code, level] = GetParam();
  support::TempDir dir;
  auto run = support::RunQuorvane(
      kPastTitle + "press Down\npress Enter\nwait 5\ntype " + code + "\npress Enter\n" + kPlayToMenu + kQuit,
      fixtures::Fixtures(), dir);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(LevelsReported(run.out), std::vector<int>{level}) << run.out;
  EXPECT_FALSE(Contains(run.out, "Error during password read"));
}

INSTANTIATE_TEST_SUITE_P(Codes, LevelCode,
                         testing::Values(std::pair{"3071", 1}, std::pair{"6482", 2}, std::pair{"2907", 3},
                                         std::pair{"5163", 4}, std::pair{"7340", 5}, std::pair{"4819", 6},
                                         std::pair{"1596", 7}, std::pair{"6025", 8}, std::pair{"8253", 9},
                                         std::pair{"1234", 1},    // no level's code
                                         std::pair{"+307", 1}));  // converts, to 307

TEST(Flow, EmptyCodeBoxReportsTheReadErrorAndStillStartsAGame) {
  support::TempDir dir;
  auto run = support::RunQuorvane(kPastTitle + "press Down\npress Enter\nwait 5\npress Enter\n" + kPlayToMenu + kQuit,
                                  fixtures::Fixtures(), dir);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(Contains(run.out, "Loading graphics\nError during password read\n")) << run.out;
  EXPECT_EQ(LevelsReported(run.out), std::vector<int>{1});
}

TEST(Flow, AnyKeyLeavesTheResultsScreen) {
  const std::string play =
      "wait 60\nhold Enter 2\nwait 10\nhold Esc 3\nwait 400\npress x\nwait 20\npress Kp5\nwait 60\n";
  support::TempDir dir;
  auto run = support::RunQuorvane(kPastTitle + "press Enter\n" + play + kQuit, fixtures::Fixtures(), dir);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(LevelsReported(run.out), std::vector<int>{1});
}

struct MissingFile {
  const char* file;
  const char* script;      // up to the point where the file is first needed
  const char* lastLines;   // the stop's message, the end of stdout
  bool directory = false;  // a directory of that name instead of the file
};

class Missing : public testing::TestWithParam<MissingFile> {};

// The message is the game's own, on the text console; a launcher learns of the
// failure from the exit status and stderr, which names the file and where it
// was looked for.
TEST_P(Missing, StopsWithItsMessageExit66AndALineOnStderr) {
  const MissingFile& c = GetParam();
  support::RunOptions options = fixtures::Fixtures();
  options.replace.erase(c.file);
  options.remove.push_back(c.file);
  support::TempDir dir;
  if (c.directory) std::filesystem::create_directory(dir.path / c.file);
  auto run = support::RunQuorvane(c.script, options, dir);
  EXPECT_EQ(run.exitCode, 66) << run.err;
  const std::string want = std::string("Loading graphics\n") + c.lastLines;
  ASSERT_GE(run.out.size(), want.size()) << run.out;
  EXPECT_EQ(run.out.substr(run.out.size() - want.size()), want) << run.out;
  EXPECT_EQ(run.err, "quorvane: can't read " + std::string(c.file) + " in " +
                         std::filesystem::weakly_canonical(dir.path).string() +
                         "; point --data-dir at the directory that holds the game's files\n");
}

const std::string kIntoGame = kPastTitle + "press Enter\n" + kPlayToMenu;
INSTANTIATE_TEST_SUITE_P(
    Files, Missing,
    testing::Values(MissingFile{"QUORVA.INI", "wait 5\n", "Quorva.Ini missing\nProgram terminated\n"},
                    MissingFile{"alku2.pcx", "wait 5\n", "Can't find alku2.pcx\n"},
                    MissingFile{"menu.pcx", "wait 5\npress Space\nwait 100\n", "Can't find menu.pcx\n"},
                    MissingFile{"bold.fnt", "wait 5\npress Space\nwait 100\n", "Can't find Font files\n"},
                    MissingFile{"zazid2.pcx", kIntoGame.c_str(), "Can't find zazid2.pcx\n"},
                    MissingFile{"loppu.pcx", kIntoGame.c_str(), "Can't find loppu.pcx\n"},
                    MissingFile{"QUORVA.INI", "wait 5\n", "Quorva.Ini missing\nProgram terminated\n", true},
                    MissingFile{"menu.pcx", "wait 5\npress Space\nwait 100\n", "Can't find menu.pcx\n", true}),
    [](const testing::TestParamInfo<MissingFile>& param) {
      std::string name = std::string(param.param.file) + (param.param.directory ? "_directory" : "");
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(Flow, MissingPlayPictureFromTheOptionsScreen) {
  support::RunOptions options = fixtures::Fixtures();
  options.replace.erase("zazid2.pcx");
  options.remove.push_back("zazid2.pcx");
  support::TempDir dir;
  auto run = support::RunQuorvane(kPastTitle + "press Down\npress Down\npress Enter\nwait 5\n", options, dir);
  EXPECT_EQ(run.exitCode, 66) << run.err;
  EXPECT_TRUE(Contains(run.out, "\nCan't find zazid2.pcx\n")) << run.out;
}

TEST(Flow, MalformedConfigurationEndsWithRuntimeError106) {
  for (const char* ini : {"1x", "abc", "$", "4294967297"}) {
    SCOPED_TRACE(ini);
    support::TempDir dir;
    auto run = support::RunQuorvane("wait 5\n", fixtures::Fixtures(ini), dir);
    EXPECT_EQ(run.exitCode, 106);
    EXPECT_TRUE(Contains(run.out, "QUORVA.INI")) << run.out;
    // The report is a line of its own below the start-up lines, before any picture.
    EXPECT_EQ(run.out.rfind("Quorvane Start up\n\nLoading graphics\nRuntime error 106", 0), 0u) << run.out;
  }
}

// The generated data set, when the build has one: the same new-game flow over
// the real pictures and font.
TEST(Flow, NewGameOnTheGeneratedDataSet) {
  for (const char* file : {"QUORVA.INI", "alku2.pcx", "menu.pcx", "zazid2.pcx", "loppu.pcx", "bold.fnt"}) {
    if (!std::filesystem::exists(support::DataSetDir() / file)) GTEST_SKIP() << "no generated " << file;
  }
  support::TempDir dir;
  auto run = support::RunQuorvane(kPastTitle + "press Enter\n" + kPlayToMenu + kQuit, {}, dir);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(LevelsReported(run.out), std::vector<int>{1}) << run.out;
  EXPECT_TRUE(Contains(run.out, kCredits)) << run.out;
}

}  // namespace
