// The hall of fame's Export: a record's file copied whole under its own name
// into the folder the screenshots go to, never over a file there.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sdl/hall_watch.h"
#include "support/harness.h"

namespace platform::sdl {
namespace {

namespace fs = std::filesystem;

// Gives an empty string for a file that can't be opened as well as for an empty one, so compare it
// with text that isn't empty. Binary mode keeps each byte as it is stored.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream closes at the end of the statement, so the file is complete on disk when
// this returns. A file already there is truncated.
void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

TEST(HallExport, ACopyIsWholeUnderItsOwnNameOrTheNextFreeOneAndNeverOverAnother) {
  support::TempDir hall, shots;
  const fs::path record = hall.path / "run-20270104-063800-1.txt";
  const std::string text = "# record-score 320\n# A Quorvane save state\nstate-end 5 0 0\n";
  Write(record, text);
  Write(shots.path / "run-20270104-063800-1-2.txt", "a player's own file\n");

  // The first copy takes the record's name; the second skips the -2 that is
  // there and takes -3, which the notice names in full.
  const std::vector<std::string> names = {"run-20270104-063800-1.txt", "run-20270104-063800-1-3.txt"};
  // Both passes export the same record, and their order matters: the first leaves the copy that
  // the second has to step around.
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    fs::path copy;
    const std::string notice = ExportRecordFile(record, &copy, shots.path);
    EXPECT_EQ(copy, shots.path / name);
    EXPECT_EQ(notice, "Exported as " + (shots.path / name).string());
    EXPECT_EQ(Read(copy), text);
    // The mode is checked to the bit, because a copy built through a private temporary file
    // (mkstemp gives 0600) would otherwise stay unreadable to others.
    struct stat st {};
    ASSERT_EQ(stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
  }
  EXPECT_EQ(Read(shots.path / "run-20270104-063800-1-2.txt"), "a player's own file\n");
  // Three files are expected: the player's own and the two copies.
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(shots.path)) ++files;
  EXPECT_EQ(files, 3u) << "a temporary file was left behind";
}

TEST(HallExport, AFileThatCantBeReadOrAFolderThatCantBeMadeIsSaidAndLeavesNothing) {
  support::TempDir hall, shots;
  const fs::path record = hall.path / "run-1.txt";
  Write(record, "# record-score 320\n");
  // An empty plain file where a parent folder is needed makes creating "taken/shots" fail, even
  // for root.
  Write(shots.path / "taken", "");
  // Nothing ever writes to this FIFO, so an export that opened it with a plain blocking read would
  // hang the test rather than fail it.
  mkfifo((hall.path / "run-fifo.txt").c_str(), 0644);
  struct Case {
    const char* what;
    fs::path record, folder;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"a record gone", hall.path / "run-gone.txt", shots.path, "Can't export it: "},
      {"a FIFO", hall.path / "run-fifo.txt", shots.path, "Can't export it: "},
      {"a folder under a file", record, shots.path / "taken" / "shots", "Can't export it: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path copy;
    const std::string notice = ExportRecordFile(c.record, &copy, c.folder);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(notice.rfind(c.says, 0), 0u) << notice;
    EXPECT_GT(notice.size(), c.says.size()) << "the notice gives no reason";
    // The path out stays empty on failure, so a caller can tell from it that there is no copy.
    EXPECT_TRUE(copy.empty());
  }
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(shots.path)) ++files;
  // Only "taken" remains.
  EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace platform::sdl
