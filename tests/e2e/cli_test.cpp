// The command line as the binary answers it: what it refuses, with which line
// and status, and what it answers at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/harness.h"

namespace {

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Each refused command line ends with 2 before the game starts: nothing on
// stdout, the reason first on stderr, then the usage (or, for a wrong
// --data-dir, the reason alone).
TEST(CommandLine, RefusedWithTheReasonAndExit2) {
  const struct {
    std::vector<std::string> args;
    const char* reason;
    bool usage = true;
  } cases[] = {
      {{"--help=foo"}, "quorvane: option '--help' takes no argument"},
      {{"--version=2"}, "quorvane: option '--version' takes no argument"},
      {{"--headless=yes"}, "quorvane: option '--headless' takes no argument"},
      {{"--frobnicate"}, "quorvane: unknown option '--frobnicate'"},
      {{"-x"}, "quorvane: unknown option '-x'"},
      {{"demo.txt"}, "quorvane: unexpected argument 'demo.txt': quorvane takes options only"},
      {{"--headless", "-"}, "quorvane: unexpected argument '-': quorvane takes options only"},
      {{"--headless", ""}, "quorvane: unexpected argument '': quorvane takes options only"},
      {{"--input"}, "quorvane: option '--input' needs an argument"},
      {{"--input", ""}, "quorvane: option '--input' needs a file name, not an empty argument"},
      {{"--record="}, "quorvane: option '--record' needs a file name, not an empty argument"},
      {{"--hash-log", ""}, "quorvane: option '--hash-log' needs a file name, not an empty argument"},
      {{"--data-dir", ""}, "quorvane: option '--data-dir' needs a directory, not an empty argument"},
      {{"--shot-at", "shot.png"}, "quorvane: --shot-at wants TICK:FILE"},
      {{"--shot-at", "5:"}, "quorvane: --shot-at wants TICK:FILE"},
      {{"--shot-at", "0:shot.png"}, "quorvane: --shot-at wants a TICK of 1 or more: the first refresh is tick 1"},
      {{"--scale", "17"}, "quorvane: --scale wants a number 1..16"},
      {{"--language", "sv"}, "quorvane: --language wants fi or en"},
      {{"--language="}, "quorvane: --language wants fi or en"},
      {{"--timedemo", "--headless"}, "quorvane: --timedemo needs --headless and --input"},
      {{"--data-dir", "nowhere"}, "quorvane: --data-dir 'nowhere': no such directory", false},
      {{"--data-dir", "QUORVA.INI"}, "quorvane: --data-dir 'QUORVA.INI': not a directory", false},
      {{"--headless", "--data-dir=nowhere/"}, "quorvane: --data-dir 'nowhere/': no such directory", false},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "] ";
    SCOPED_TRACE(shown);
    support::TempDir dir;
    std::ofstream(dir.path / "QUORVA.INI") << "1\n";
    const support::Run run = support::RunCommandLine(c.args, dir);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(FirstLine(run.err), c.reason);
    if (c.usage) {
      EXPECT_NE(run.err.find("\nUsage: quorvane"), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.err, std::string(c.reason) + "\n");
    }
  }
}

TEST(CommandLine, HelpAndVersionAnswerOnStdoutWithExit0) {
  support::TempDir dir;
  const support::Run help = support::RunCommandLine({"--headless", "--help"}, dir);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: quorvane [OPTION]...\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("66 when a data file is missing"), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");
  const support::Run version = support::RunCommandLine({"--version"}, dir);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("quorvane [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;
}

// Tick 1 is the first refresh a run goes through, so it is the earliest shot.
TEST(CommandLine, ShotAtTheFirstRefresh) {
  support::RunOptions options;
  options.extraArgs = {"--shot-at", "1:first.png"};
  support::TempDir dir;
  const support::Run run = support::RunQuorvane("wait 5\npress Space\nwait 5\n", options, dir);
  EXPECT_EQ(run.exitCode, 3) << run.err;
  EXPECT_EQ(support::ReadFile(dir.path / "first.png").substr(0, 8), "\x89PNG\r\n\x1a\n") << run.err;
}

}  // namespace
