// Where F12 screenshots go and how they are numbered.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "platform/sdl/screenshots.h"
#include "support/harness.h"

namespace platform::sdl {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv runs, since the pointer from getenv may not survive a
    // change to the variable. If it was unset, old_ stays empty and the destructor unsets it
    // again.
    if (const char* old = std::getenv(name)) old_ = old;
    // Null unsets the variable for the scope, which is a different case from setting it to "".
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SdlScreenshots, TheFolderFollowsXdg) {
  ScopedEnv home("HOME", "/home/player");
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/data/player");
    EXPECT_EQ(ScreenshotDirectory(), fs::path("/data/player/quorvane/screenshots"));
  }
  // Unset, empty and relative values all fall back to HOME. The cast gives the list one element
  // type, as a bare nullptr would not match the strings.
  for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    ScopedEnv xdg("XDG_DATA_HOME", unusable);
    EXPECT_EQ(ScreenshotDirectory(), fs::path("/home/player/.local/share/quorvane/screenshots"));
  }
}

TEST(SdlScreenshots, NumberedOnePastTheHighestAndNeverOverwritten) {
  support::TempDir temp;
  const fs::path dir = temp.path / "a" / "b";
  EXPECT_EQ(ReserveScreenshot(dir), dir / "quorvane-0001.png");  // the folder is made
  // Nothing has written to number 1 here, so reserving a name must itself leave a file behind.
  EXPECT_EQ(ReserveScreenshot(dir), dir / "quorvane-0002.png");
  { std::ofstream(dir / "quorvane-0002.png") << "kept"; }
  fs::remove(dir / "quorvane-0001.png");
  { std::ofstream(dir / "quorvane-0041.png") << "kept"; }
  { std::ofstream(dir / "other-9999.png") << "x"; }
  // Number 1 is free again but the gap is not filled: the highest is 41, so 42 follows. The 9999
  // has another prefix and doesn't count.
  EXPECT_EQ(ReserveScreenshot(dir), dir / "quorvane-0042.png");
  EXPECT_EQ(support::ReadFile(dir / "quorvane-0002.png"), "kept");
  EXPECT_EQ(support::ReadFile(dir / "quorvane-0041.png"), "kept");
  { std::ofstream(dir / "quorvane-9999.png") << "kept"; }
  // Four digits are a minimum width, so 9999 + 1 simply grows to five.
  EXPECT_EQ(ReserveScreenshot(dir), dir / "quorvane-10000.png");
  // Past what an int holds, and a number too long to follow at all.
  { std::ofstream(dir / "quorvane-2147483647.png") << "kept"; }
  EXPECT_EQ(ReserveScreenshot(dir), dir / "quorvane-2147483648.png");
  { std::ofstream(dir / "quorvane-99999999999999999999.png") << "kept"; }
  { std::ofstream(dir / "quorvane--5.png") << "kept"; }
  // The twenty-digit number exceeds 64 bits and "-5" is no number of ours, so both are passed over
  // and the highest is still the 2147483648 reserved above.
  EXPECT_EQ(ReserveScreenshot(dir), dir / "quorvane-2147483649.png");
}

TEST(SdlScreenshots, AnUnwritableFolderGivesNothing) {
  support::TempDir temp;
  { std::ofstream(temp.path / "file") << "x"; }
  // A regular file stands where a parent folder is needed, which fails even for root, unlike
  // permission bits.
  EXPECT_EQ(ReserveScreenshot(temp.path / "file" / "sub"), std::nullopt);
}

// F12 says what became of the shot, with the reason when there is none: the
// window's one-line message, and stderr.
TEST(SdlScreenshots, F12SaysWhereTheShotWentOrWhyNot) {
  support::TempDir temp;
  setenv("XDG_DATA_HOME", temp.path.c_str(), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(TakeScreenshot(), "Screenshot quorvane-0001.png saved");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("quorvane: screenshot "), std::string::npos);
  fs::remove_all(temp.path / "quorvane");
  { std::ofstream(temp.path / "quorvane") << "not a folder"; }
  testing::internal::CaptureStderr();
  EXPECT_EQ(TakeScreenshot(), "Screenshot failed: Not a directory");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "quorvane: can't save a screenshot in " +
                                                        (temp.path / "quorvane" / "screenshots").string() +
                                                        ": Not a directory\n");
  // A folder that can't be made, in the kernel's own file system where mkdir
  // fails even for root (as on a read-only home): its cause is told, not the
  // "No such file or directory" of the calls in the folder that isn't there.
  ASSERT_NE(::mkdir("/sys/quorvane", 0755), 0) << "no place where a folder can't be made";
  const std::string cause = std::strerror(errno);
  ScopedEnv kernels("XDG_DATA_HOME", "/sys");
  testing::internal::CaptureStderr();
  EXPECT_EQ(TakeScreenshot(), "Screenshot failed: " + cause);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "quorvane: can't save a screenshot in /sys/quorvane/screenshots: " + cause + "\n");
}

}  // namespace
}  // namespace platform::sdl
