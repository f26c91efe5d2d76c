// Every test runs in a home of its own (tests/support/sandbox.sh): a test that
// saves settings or screenshots must never reach the player's files.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;

// Reads the environment this process was started with and changes nothing: each variable must name
// a directory that exists, is empty, and differs both from the player's own and from those of the
// variables before it. The player's home comes from the password database, since HOME is itself
// one of the values under test.
TEST(TestSandbox, HomeAndXdgDirectoriesAreFreshAndNotThePlayers) {
  const char* root = std::getenv("QUORVANE_SANDBOX");
  ASSERT_NE(root, nullptr) << "this test binary was started outside tests/support/sandbox.sh; run it through ctest";
  const passwd* user = getpwuid(getuid());
  const fs::path playerHome = user && user->pw_dir ? fs::path(user->pw_dir) : fs::path();
  const struct {
    const char* name;
    const char* playersOwn;  // under the player's home
  } vars[] = {{"HOME", ""},
              {"XDG_CONFIG_HOME", ".config"},
              {"XDG_DATA_HOME", ".local/share"},
              {"XDG_CACHE_HOME", ".cache"},
              {"XDG_STATE_HOME", ".local/state"},
              {"XDG_RUNTIME_DIR", nullptr}};
  std::set<fs::path> seen;
  for (const auto& var : vars) {
    SCOPED_TRACE(var.name);
    const char* value = std::getenv(var.name);
    ASSERT_NE(value, nullptr);
    const fs::path dir = fs::weakly_canonical(value);
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_TRUE(fs::is_empty(dir)) << "left over from another test";
    // XDG_RUNTIME_DIR has no counterpart under the home, so its null skips this check, as does an
    // account whose home directory is not known.
    if (var.playersOwn && !playerHome.empty()) {
      EXPECT_NE(dir, fs::weakly_canonical(playerHome / var.playersOwn)) << "the player's own directory";
    }
    EXPECT_TRUE(seen.insert(dir).second) << "shared with another variable";
  }
}

}  // namespace
