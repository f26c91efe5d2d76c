// The bundled recording replays to the committed hash log, refresh by refresh.
// A change of the random generator, the frame order, the pacing or the art fails
// here; after an intended change, rewrite the log with the demo_hashes target.
#include <gtest/gtest.h>

#include <sstream>

#include "support/harness.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(BundledDemo, ReplaysToTheCommittedHashLog) {
  const std::string script = support::ReadFile(support::SourceDir() / "data" / "demo.txt");
  const std::string expected = support::ReadFile(support::SourceDir() / "tests" / "e2e" / "demo.hashes");
  ASSERT_FALSE(script.empty());
  ASSERT_FALSE(expected.empty());
  support::RunOptions options;
  options.extraArgs = {"--hash-log", "hashes.txt"};
  support::TempDir dir;
  support::Run run = support::RunQuorvane(script, options, dir);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The demo reaches level 2 by its code, level 3, a pickup run, and completes level 1.
  EXPECT_NE(run.out.find("You made to level: 2\nYour Score: "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("You made to level: 3\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Quorvanein versio 1.1"), std::string::npos) << run.out;

  const auto want = Lines(expected), got = Lines(support::ReadFile(dir.path / "hashes.txt"));
  for (size_t i = 0; i < std::min(want.size(), got.size()); ++i) {
    if (want[i] != got[i]) {
      ADD_FAILURE() << "the replay first differs at line " << i + 1 << ": expected '" << want[i] << "', got '" << got[i]
                    << "' (rewrite with the demo_hashes target after an intended change)";
      return;
    }
  }
  EXPECT_EQ(got.size(), want.size());
}

}  // namespace
