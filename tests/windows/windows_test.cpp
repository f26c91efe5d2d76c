// The Windows build's own file calls: names in any script reach the disk as
// themselves, files keep their bytes (no line ends rewritten), C:\ paths are
// absolute, a replacement never leaves half a file even where Windows won't
// rename over an open one, and the settings, save states and screenshots go
// to %APPDATA%\Quorvane\.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/live/settings.h"
#include "platform/picture/png.h"
#include "platform/replace_file.h"
#include "platform/sdl/screenshots.h"
#include "platform/session/script.h"
#include "platform/session/state.h"

namespace {

namespace fs = std::filesystem;
using platform::PathOf;
using platform::PathText;

// Bytes a text-mode file would change: a lone \n, a \r\n and DOS's end-of-file mark.
const std::string kBytes = "one\ntwo\r\n\x1a three\n";

std::string Slurp(const std::string& path) {
  std::FILE* in = platform::OpenStream(path, "r");
  if (!in) return "<unreadable: " + std::to_string(errno) + ">";
  std::string text;
  char piece[4096];
  for (size_t n; (n = std::fread(piece, 1, sizeof piece, in)) > 0;) text.append(piece, n);
  std::fclose(in);
  return text;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

bool Spill(const std::string& path, const std::string& bytes) {
  const int fd = platform::OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) return false;
  const bool whole = ::write(fd, bytes.data(), static_cast<unsigned>(bytes.size())) == static_cast<int>(bytes.size());
  return ::close(fd) == 0 && whole;
}

// A folder of its own under the temporary folder, named in three scripts, set
// as APPDATA for the test and removed after it.
class WindowsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1];
    ASSERT_GT(::GetTempPathW(MAX_PATH + 1, temp), 0u);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(temp) / PathOf(std::string("quorvane dätä Дата 試験 ") + info->name()).wstring();
    std::error_code ec;
    fs::remove_all(dir_, ec);
    ASSERT_TRUE(fs::create_directories(dir_));
    const wchar_t* old = ::_wgetenv(L"APPDATA");
    oldAppData_ = old ? old : L"";
    ASSERT_EQ(::_wputenv_s(L"APPDATA", (dir_ / L"AppData").c_str()), 0);
  }
  void TearDown() override {
    ::_wputenv_s(L"APPDATA", oldAppData_.c_str());
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string At(const std::string& name) const { return PathText(dir_ / PathOf(name)); }
  // What the folder holds, by name, as Windows spells them.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_)) names.push_back(PathText(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  std::wstring oldAppData_;
};

TEST(WindowsPaths, DriveLettersAndSharesAreAbsoluteAndTheRestIsRelative) {
  const struct {
    const char* path;
    bool absolute;
  } cases[] = {
      {"C:\\Games\\quorvane.txt", true},
      {"d:/logs/h.txt", true},
      {"\\\\server\\share\\h.txt", true},
      {"\\h.txt", true},  // the root of the current drive
      {"/h.txt", true},
      {"C:h.txt", false},
      {"h.txt", false},
      {"logs\\h.txt", false},
      {"", false},
      {"1:\\h.txt", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::IsAbsolutePath(c.path), c.absolute) << c.path;
}

TEST_F(WindowsFiles, NamesInAnyScriptReachTheDiskAsThemselvesAndFilesKeepTheirBytes) {
  for (const std::string name : {"dätä.txt", "Дата.txt", "データ.txt", "plain.txt"}) {
    SCOPED_TRACE(name);
    const std::string file = At(name), other = At("link " + name);
    ASSERT_TRUE(Spill(file, kBytes));
    struct stat st {};
    ASSERT_EQ(platform::StatPath(file, &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, static_cast<long long>(kBytes.size()));
    EXPECT_EQ(Slurp(file), kBytes);
    EXPECT_EQ(PathText(PathOf(file)), file);
    // A new file never takes an old one's place.
    EXPECT_EQ(platform::OpenFile(file, O_WRONLY | O_CREAT | O_EXCL), -1);
    EXPECT_EQ(errno, EEXIST);
    ASSERT_EQ(platform::LinkNew(file, other), 0);
    EXPECT_EQ(platform::LinkNew(file, other), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(Slurp(other), kBytes);
    EXPECT_EQ(Listing(), Sorted({name, "link " + name}));
    EXPECT_EQ(platform::RemoveFile(file), 0);
    EXPECT_EQ(platform::RemoveFile(other), 0);
    EXPECT_EQ(platform::StatPath(file, &st), -1);
    EXPECT_EQ(errno, ENOENT);
  }
  // A name that is no UTF-8 names no file rather than some other one.
  EXPECT_EQ(platform::OpenFile(At("bad \xff name"), O_WRONLY | O_CREAT), -1);
  EXPECT_TRUE(Listing().empty());
}

TEST_F(WindowsFiles, ASettingsSaveReplacesTheFileWholeOrLeavesItAsItWas) {
  const std::string file = At("quorvane.conf");
  const std::string old = "# mine\r\nscale = 3\r\n";
  const struct Case {
    const char* what;
    std::function<std::function<void()>(const std::string&)> hold;  // sets the file up; the undoing
    std::optional<bool> saved;  // none: Windows may take it or refuse it (Wine refuses)
  } cases[] = {
      {"a plain file", [](const std::string&) { return [] {}; }, true},
      // Our own reader (OpenFile) shares the right to delete: Windows replaces
      // the file under it, Wine refuses; either way the file is whole.
      {"a file we hold open",
       [](const std::string& f) {
         const int fd = platform::OpenFile(f, O_RDONLY);
         return [fd] { ::close(fd); };
       },
       std::nullopt},
      // Another program's handle that forbids it: the save fails, the file stays.
      {"a file held open by a program that shares no delete",
       [](const std::string& f) {
         HANDLE h = ::CreateFileW(PathOf(f).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
         return [h] { ::CloseHandle(h); };
       },
       false},
      {"a read-only file",
       [](const std::string& f) {
         ::SetFileAttributesW(PathOf(f).c_str(), FILE_ATTRIBUTE_READONLY);
         return [f] { ::SetFileAttributesW(PathOf(f).c_str(), FILE_ATTRIBUTE_NORMAL); };
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Spill(file, old));
    const std::function<void()> release = c.hold(file);
    const platform::SaveResult r = platform::SaveSetting(file, "fullscreen", "yes");
    release();
    if (c.saved) {
      EXPECT_EQ(r.saved, *c.saved) << r.reason;
    }
    EXPECT_EQ(Slurp(file), r.saved ? old + "fullscreen = yes\r\n" : old);  // in the file's own line ends
    if (!r.saved) {
      EXPECT_NE(r.reason.find(file), std::string::npos) << r.reason;
    }
    EXPECT_EQ(Listing(), std::vector<std::string>{"quorvane.conf"});  // no replacement left beside it
  }
}

TEST_F(WindowsFiles, AnOutputReplacesItsFileAtTheStartAndGoesOnBeingWritten) {
  const std::string file = At("h.txt");
  ASSERT_TRUE(Spill(file, "the last run's log\n"));
  struct stat st {};
  ASSERT_EQ(platform::StatPath(file, &st), 0);
  platform::Replacement r;
  std::string problem;
  ASSERT_EQ(platform::CreateReplacement(file, &st, r, &problem), 0) << problem;
  ASSERT_EQ(::write(r.fd, "1 ab\n", 5), 5);
  EXPECT_EQ(Slurp(file), "the last run's log\n");  // untouched until the run is known to start
  ASSERT_EQ(platform::CommitReplacement(r), 0);
  ASSERT_EQ(::write(r.fd, "2 cd\n", 5), 5);
  ::close(r.fd);
  EXPECT_EQ(Slurp(file), "1 ab\n2 cd\n");
  EXPECT_EQ(Listing(), std::vector<std::string>{"h.txt"});

  // A run that never starts leaves the old file and nothing beside it.
  ASSERT_EQ(platform::CreateReplacement(file, &st, r, &problem), 0) << problem;
  platform::DiscardReplacement(r);
  EXPECT_EQ(Slurp(file), "1 ab\n2 cd\n");
  EXPECT_EQ(Listing(), std::vector<std::string>{"h.txt"});
}

TEST_F(WindowsFiles, SettingsStatesAndScreenshotsLiveInAppDataQuorvane) {
  const fs::path home = dir_ / L"AppData" / L"Quorvane";
  EXPECT_EQ(platform::SettingsPath(), PathText(home / L"quorvane.conf"));
  EXPECT_EQ(platform::StatesDirectory(), home / L"states");
  EXPECT_EQ(platform::sdl::ScreenshotDirectory(), home / L"screenshots");

  // The first save makes the folders.
  const platform::SaveResult saved = platform::SaveSetting(platform::SettingsPath(), "scale", "2");
  ASSERT_TRUE(saved.saved) << saved.reason;
  EXPECT_TRUE(Slurp(platform::SettingsPath()).ends_with("\nscale = 2\n")) << Slurp(platform::SettingsPath());

  // States: numbered slots, written whole with their bytes, the newest loaded.
  std::string why;
  const std::string text = "# A Quorvane save state\nstate-version 1\r\nwait 30\n";
  const auto first = platform::SaveStateSlot(platform::StatesDirectory(), text, &why);
  ASSERT_TRUE(first) << why;
  const auto second = platform::SaveStateSlot(platform::StatesDirectory(), text + "wait 1\n", &why);
  ASSERT_TRUE(second) << why;
  EXPECT_EQ(first->number, 1);
  EXPECT_EQ(second->number, 2);
  EXPECT_EQ(first->file, home / L"states" / L"state-0001.txt");
  const auto newest = platform::NewestStateSlot(platform::StatesDirectory());
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->number, 2);
  std::string loaded;
  EXPECT_EQ(platform::ReadScriptFile(PathText(newest->file), &loaded, true), "");
  EXPECT_EQ(loaded, text + "wait 1\n");
  EXPECT_EQ(Slurp(PathText(first->file)), text);
  std::vector<std::string> states;
  for (const fs::directory_entry& e : fs::directory_iterator(home / L"states"))
    states.push_back(PathText(e.path().filename()));
  std::sort(states.begin(), states.end());
  EXPECT_EQ(states, (std::vector<std::string>{"state-0001.txt", "state-0002.txt"}));  // no temporary left

  // Screenshots: the next free number, and the PNG's bytes as encoded (its
  // signature holds \r\n and \x1a, which a text-mode write would spoil).
  const auto shot = platform::sdl::ReserveScreenshot(platform::sdl::ScreenshotDirectory());
  ASSERT_TRUE(shot);
  const auto next = platform::sdl::ReserveScreenshot(platform::sdl::ScreenshotDirectory());
  ASSERT_TRUE(next);
  EXPECT_EQ(shot->filename(), L"quorvane-0001.png");
  EXPECT_EQ(next->filename(), L"quorvane-0002.png");
  std::vector<uint8_t> pixels(320 * 200);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> palette(256 * 3);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i);
  const std::vector<uint8_t> png = platform::EncodePng(platform::PngKind::Indexed, 320, 200, pixels.data(), palette);
  int error = 0;
  ASSERT_TRUE(platform::WriteFileBytes(PathText(*shot), png, &error)) << error;
  EXPECT_EQ(Slurp(PathText(*shot)), std::string(png.begin(), png.end()));
}

}  // namespace
