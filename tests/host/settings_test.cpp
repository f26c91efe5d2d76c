// The window settings file: round trip, defaults, corrupt files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/settings.h"
#include "support/harness.h"

namespace {

// Window settings are saved, loaded and parsed here, and whole values are compared, so a single
// field that goes astray fails the test. Loading gives back usable settings even when the file is
// missing or corrupt; the warning string tells the two apart, staying empty for a missing file.
TEST(WindowSettings, RoundTripThroughTheFile) {
  support::TempDir dir;
  // Nothing here makes "sub", so the save has to create the directory itself.
  const std::string path = (dir.path / "sub" / "quorvane.conf").string();
  host::WindowSettings s;
  s.fullscreen = true;
  s.scale = 5;
  s.aspect = "none";
  s.integerScale = true;
  s.present = "dos-rate";
  ASSERT_TRUE(host::SaveSettings(path, s));
  std::string warning;
  EXPECT_EQ(host::LoadSettings(path, &warning), s);
  EXPECT_EQ(warning, "");
  // Nothing of the temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path / "sub"), {}), 1);
}

TEST(WindowSettings, AMissingFileGivesTheDefaultsQuietly) {
  std::string warning;
  EXPECT_EQ(host::LoadSettings("/nonexistent/quorvane.conf", &warning), host::WindowSettings{});
  EXPECT_EQ(warning, "");
}

TEST(WindowSettings, ACorruptFileIsReportedOnceAndIgnored) {
  const std::pair<const char*, const char*> cases[] = {
      {"scale = 4\nfullscreen = maybe\n", "line 2: fullscreen wants yes or no"},
      {"scale = 0\n", "line 1: scale wants auto or a number 1..16"},
      {"scale 4\n", "line 1: expected key = value"},
      {"colour = red\n", "line 1: unknown key 'colour'"},
      {"\x01\x02\xff", "line 1: expected key = value"},
  };
  support::TempDir dir;
  for (const auto& [text, message] : cases) {
    const auto path = dir.path / "quorvane.conf";
    // The stream is a temporary, closed at the end of this statement, so the text is in the file
    // before the load.
    std::ofstream(path) << text;
    std::string warning;
    // One bad line drops the whole file: in the first case the valid scale = 4 is not kept either.
    EXPECT_EQ(host::LoadSettings(path.string(), &warning), host::WindowSettings{}) << text;
    EXPECT_EQ(warning, message);
  }
}

TEST(WindowSettings, CommentsAndBlankLinesAreAllowed) {
  std::string warning;
  host::WindowSettings s = host::ParseSettings("# mine\n\n  scale = 2   # small\naspect=none\n", &warning);
  EXPECT_EQ(warning, "");
  EXPECT_EQ(s.scale, 2);
  EXPECT_EQ(s.aspect, "none");
}

TEST(WindowSettings, ThePathFollowsXdg) {
  setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(host::SettingsPath(), "/tmp/xdg/quorvane/quorvane.conf");
  // The variable has to go before the fallback to .config under HOME can be seen.
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(host::SettingsPath(), "/home/player/.config/quorvane/quorvane.conf");
}

}  // namespace
