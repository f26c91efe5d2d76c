// The run's outputs and the player's files: an output replaces its file only
// once the run has started (through links, keeping the mode), outputs that
// would destroy what they land on are refused before the start, and an output
// whose reader stops taking lines is named at a stop, at a line boundary.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "e2e/fixtures.h"
#include "e2e/spawn.h"
#include "support/harness.h"

namespace fs = std::filesystem;

namespace {

// Every file under `root` (links as links) with its mode and a digest of its
// bytes, but the run's own stdout and stderr.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
    if (name == ".stdout" || name == ".stderr") continue;
    struct stat st {};
    lstat(entry.path().c_str(), &st);
    std::string what = std::to_string(st.st_mode) + ":";
    if (S_ISLNK(st.st_mode))
      what += "-> " + fs::read_symlink(entry.path()).string();
    else if (S_ISREG(st.st_mode))
      what += std::to_string(std::hash<std::string>{}(support::ReadFile(entry.path())));
    files[name] = what;
  }
  return files;
}

void Put(const fs::path& file, const std::string& bytes, fs::perms mode = fs::perms(0644)) {
  std::ofstream(file, std::ios::binary) << bytes;
  fs::permissions(file, mode);
}

const std::string kOldRecording = fixtures::Repeat("wait 7\ndown Left\nwait 1\nup Left\n", 1400);  // 43 KB
const std::string kOldHashes = "1 0123456789abcdef\n";

TEST(Outputs, AFailedStartLeavesEveryFileAsItWasAndAStartedRunReplacesThem) {
  struct Case {
    const char* start;
    int status;
    std::vector<std::string> remove;  // data files missing
    std::string script;
    std::vector<std::string> args;
    bool headless = true;
  };
  const std::string quit = fixtures::kPastTitle + fixtures::kQuit;
  const Case cases[] = {
      {"no display", 1, {}, quit, {}, false},
      {"a missing QUORVA.INI", 66, {"QUORVA.INI"}, quit, {}},
      {"a bad script", 2, {}, "hold Nothing 3\n", {}},
      {"another output refused", 2, {}, quit, {"--shot-at", "5:gone/a.png"}},
      {"the run starts", 0, {}, quit, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    support::TempDir dir, kept;
    support::RunOptions data = fixtures::Fixtures();
    data.remove = c.remove;
    for (const std::string& name : c.remove) data.replace.erase(name);
    support::PutDataSet(data, dir);
    std::ofstream(dir.path / "script.txt") << c.script;
    // The recording is a link to a file kept elsewhere; the hash log is the player's, group-readable only.
    Put(kept.path / "rec.txt", kOldRecording, fs::perms(0640));
    fs::create_symlink(kept.path / "rec.txt", dir.path / "rec.txt");
    Put(dir.path / "hashes.txt", kOldHashes, fs::perms(0600));
    const auto before = Snapshot(dir.path), keptBefore = Snapshot(kept.path);

    std::vector<std::string> args = {"--input", "script.txt", "--record", "rec.txt", "--hash-log", "hashes.txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const int status = spawn::AwaitEnd(
        spawn::Spawn(dir, args, (dir.path / ".stdout").string(), RLIM_INFINITY, c.headless), std::chrono::seconds(10));
    EXPECT_EQ(status, c.status) << support::ReadFile(dir.path / ".stderr");
    if (c.status != 0) {
      EXPECT_EQ(Snapshot(dir.path), before);
      EXPECT_EQ(Snapshot(kept.path), keptBefore);
      continue;
    }
    // Replaced: through the link, which stays a link, each file with its old mode, no file beside them.
    EXPECT_TRUE(fs::is_symlink(dir.path / "rec.txt"));
    const std::string recording = support::ReadFile(kept.path / "rec.txt");
    EXPECT_TRUE(recording.starts_with("clock 00:00:00.00\nwait 5\ndown Space\n")) << recording.substr(0, 100);
    EXPECT_EQ(fs::status(kept.path / "rec.txt").permissions(), fs::perms(0640));
    EXPECT_EQ(fs::status(dir.path / "hashes.txt").permissions(), fs::perms(0600));
    EXPECT_TRUE(support::ReadFile(dir.path / "hashes.txt").starts_with("1 "));
    auto after = Snapshot(dir.path);
    after.erase("hashes.txt");
    auto expected = before;
    expected.erase("hashes.txt");
    EXPECT_EQ(after, expected) << "a file was left beside the outputs";
    EXPECT_EQ(Snapshot(kept.path).size(), 1u) << "a file was left beside the recording";
  }
}

// Outputs that would destroy what they land on are a bad command line: one
// line, status 2, nothing written, the machine never started.
TEST(Outputs, OutputsThatWouldDestroyAFileAreRefusedBeforeTheStart) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string script;
    const char* message;  // nullptr: the run goes ahead
  };
  const Case cases[] = {
      {"two outputs on one name",
       {"--hash-log", "x.txt", "--record", "x.txt"},
       "",
       "quorvane: --hash-log x.txt and --record x.txt are the same file\n"},
      {"one through a link to the other",
       {"--hash-log", "link.txt", "--record", "old.txt"},
       "",
       "quorvane: --hash-log link.txt and --record old.txt are the same file\n"},
      {"one a hard link of the other",
       {"--hash-log", "hard.txt", "--record", "old.txt"},
       "",
       "quorvane: --hash-log hard.txt and --record old.txt are the same file\n"},
      {"one by another path",
       {"--hash-log", "./sub/../x.txt", "--record", "x.txt"},
       "",
       "quorvane: --hash-log ./sub/../x.txt and --record x.txt are the same file\n"},
      {"a shot on the hash log",
       {"--shot-at", "5:x.txt", "--hash-log", "x.txt"},
       "",
       "quorvane: --shot-at x.txt and --hash-log x.txt are the same file\n"},
      {"a script's shot on the recording",
       {"--record", "old.txt"},
       "shot old.txt\n",
       "quorvane: old.txt, a shot of the input script and --record old.txt are the same file\n"},
      {"the input script",
       {"--hash-log", "script.txt"},
       "",
       "quorvane: --hash-log script.txt would write over the input script\n"},
      {"QUORVA.INI in another case",
       {"--hash-log", "quorva.ini"},
       "",
       "quorvane: --hash-log quorva.ini would write over QUORVA.INI, a file of the game's data\n"},
      {"a data file through a link",
       {"--record", "menu-link.pcx"},
       "",
       "quorvane: --record menu-link.pcx would write over menu.pcx, a file of the game's data\n"},
      {"a data file missing yet",
       {"--shot-at", "5:LOPPU.PCX"},
       "",
       "quorvane: --shot-at LOPPU.PCX would write over loppu.pcx, a file of the game's data\n"},
      {"an English picture missing yet",
       {"--record", "Menu.EN.pcx"},
       "",
       "quorvane: --record Menu.EN.pcx would write over menu.en.pcx, a file of the game's data\n"},
      {"a read-only file",
       {"--record", "readonly.txt"},
       "",
       "quorvane: can't write --record readonly.txt: Permission denied\n"},
      {"devices shared and a shot taken twice",
       {"--hash-log", "/dev/null", "--record", "/dev/null", "--shot-at", "5:a.png", "--shot-at", "6:a.png"},
       "",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::TempDir dir;
    support::RunOptions data = fixtures::Fixtures();
    data.remove.push_back("loppu.pcx");  // beside the English pictures, which the fixtures leave out
    data.replace.erase("loppu.pcx");
    support::PutDataSet(data, dir);
    std::ofstream(dir.path / "script.txt") << "wait 3\n" << c.script << "wait 5\n";
    fs::create_directory(dir.path / "sub");
    Put(dir.path / "old.txt", "the player's\n");
    fs::create_symlink("old.txt", dir.path / "link.txt");
    fs::create_hard_link(dir.path / "old.txt", dir.path / "hard.txt");
    fs::create_symlink("menu.pcx", dir.path / "menu-link.pcx");
    Put(dir.path / "readonly.txt", "the player's\n", fs::perms(0444));
    const auto before = Snapshot(dir.path);
    std::vector<std::string> args = {"--input", "script.txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const int status =
        spawn::AwaitEnd(spawn::Spawn(dir, args, (dir.path / ".stdout").string()), std::chrono::seconds(10));
    const std::string err = support::ReadFile(dir.path / ".stderr");
    if (!c.message) {
      EXPECT_EQ(status, 3) << err;
      EXPECT_TRUE(fs::exists(dir.path / "a.png"));
      continue;
    }
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err, c.message);
    EXPECT_EQ(support::ReadFile(dir.path / ".stdout"), "") << "the machine started";
    EXPECT_EQ(Snapshot(dir.path), before);
  }
}

// A reader that stops reading holds the write of a line; at a stop the run
// gives that output up, names it, and ends with the failed output's status.
// What the reader gets is whole lines.
TEST(Outputs, AStopWhileAnOutputIsBlockedEndsAtALineAndNamesIt) {
  struct Case {
    const char* option;
    const char* what;
    std::string script;
  };
  // Key presses the menu ignores, enough to fill a pipe with the recording.
  const std::string presses = "wait 5\npress Space\nwait 200\n" + fixtures::Repeat("press Left\n", 4000);
  const Case cases[] = {
      {"--hash-log", "the hash log", "wait 5\npress Space\nwait 100000000\n"},
      {"--record", "the recording", presses + "wait 100000000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    support::TempDir dir;
    support::PutDataSet(fixtures::Fixtures(), dir);
    std::ofstream(dir.path / "script.txt") << c.script;
    ASSERT_EQ(mkfifo((dir.path / "out.fifo").c_str(), 0644), 0);
    const pid_t pid =
        spawn::Spawn(dir, {"--input", "script.txt", c.option, "out.fifo"}, (dir.path / ".stdout").string());
    // Opened without waiting for the writer; then a little is read, and no more.
    const int reader = open((dir.path / "out.fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string got;
    char buffer[65536];
    for (const auto deadline = spawn::Clock::now() + std::chrono::seconds(5);
         got.size() < 100 && spawn::Clock::now() < deadline;) {
      const ssize_t n = read(reader, buffer, 100 - got.size());
      if (n > 0) got.append(buffer, static_cast<size_t>(n));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The pipe fills and the write waits: the kernel says where the run
    // sleeps (on a machine too busy to fill it in time, the run just has not
    // got there yet).
    for (const auto deadline = spawn::Clock::now() + std::chrono::seconds(20);
         !spawn::BlockedOnPipe(pid) && spawn::Clock::now() < deadline;)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(pid, SIGTERM);
    EXPECT_EQ(spawn::AwaitEnd(pid, std::chrono::seconds(2)), 74);
    EXPECT_EQ(support::ReadFile(dir.path / ".stderr"),
              std::string("quorvane: gave up on ") + c.what + " out.fifo: its reader took no more\n");
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(n));
    close(reader);
    EXPECT_GT(got.size(), 4096u) << "the write never blocked";
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), '\n') << "cut mid-line";
    if (std::string(c.option) == "--hash-log") {
      EXPECT_TRUE(spawn::WholeLines(got));
    }
  }
}

}  // namespace
