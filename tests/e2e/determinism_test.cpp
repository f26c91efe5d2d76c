// A headless run is a pure function of the data, the start time and the keys:
// the same script twice gives the same stdout, the same shots and the same hash log.
#include <gtest/gtest.h>

#include "support/harness.h"

namespace {

TEST(Determinism, TheSameScriptTwiceGivesIdenticalOutputShotsAndHashes) {
  const std::string script =
      "clock 13:37:00.00\n"
      "wait 5\npress Enter\nwait 200\nshot menu.png\n"
      "press Enter\nwait 30\nhold Enter 2\nwait 20\n"  // a new game, through the intro
      "hold Right 40\nwait 30\nshot play.png\n"
      "hold Esc 3\nwait 250\nshot end.png\n"
      "press Space\nwait 20\nshot results.png\npress Space\nwait 100\n";
  support::RunOptions options;
  options.extraArgs = {"--hash-log", "hashes.txt"};
  support::TempDir a, b;
  support::Run first = support::RunQuorvane(script, options, a);
  support::Run second = support::RunQuorvane(script, options, b);
  EXPECT_EQ(first.exitCode, 3) << first.err;
  EXPECT_EQ(second.exitCode, first.exitCode);
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(second.err, first.err);
  EXPECT_NE(first.out.find("Your Score: "), std::string::npos) << first.out;
  for (const char* file : {"menu.png", "play.png", "end.png", "results.png", "hashes.txt"}) {
    std::string x = support::ReadFile(a.path / file), y = support::ReadFile(b.path / file);
    EXPECT_FALSE(x.empty()) << file;
    EXPECT_TRUE(x == y) << file << " differs between the runs";
  }
}

}  // namespace
