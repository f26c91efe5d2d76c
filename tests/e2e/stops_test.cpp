// The ways a headless run ends when its files or its environment fail it: stop
// signals from each state (a read blocked on a FIFO among them), a closed or a
// full stdout, and a table of faults of every input and output, each with its
// message and status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

#include "e2e/spawn.h"
#include "support/harness.h"

namespace fs = std::filesystem;

namespace {

using spawn::AwaitEnd;
using spawn::Spawn;
using spawn::WholeLines;

// Long enough that a run doesn't come to the end of its script before the signal or the closed
// stdout ends it; a script that runs out gives status 3, not the 0 expected in those cases.
const std::string kLongWait = "wait 100000000\n";

TEST(Stops, ASignalEndsTheRunInOrderFromEachState) {
  struct Case {
    const char* state;
    int signal;
    std::string script;
    const char* fifo;  // a file of the run made a FIFO nobody writes: its open blocks
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"the title", SIGINT, kLongWait, nullptr, {}},
      {"the menu", SIGTERM, "wait 5\npress Space\n" + kLongWait, nullptr, {}},
      {"reading QUORVA.INI", SIGHUP, kLongWait, "QUORVA.INI", {}},
      {"reading alku2.pcx", SIGTERM, kLongWait, "alku2.pcx", {}},
      {"reading bold.fnt", SIGQUIT, kLongWait, "bold.fnt", {}},
      {"reading the input script", SIGINT, "", "script.txt", {}},
      {"opening the recording", SIGUSR1, kLongWait, "rec.txt", {"--record", "rec.txt"}},
  };
  // Each case gets its own directory and child, and its script is on disk before the child starts,
  // because the temporary stream closes at the end of its statement.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    support::TempDir dir;
    support::PutDataSet({}, dir);
    std::ofstream(dir.path / "script.txt") << c.script;
    if (c.fifo) {
      // mkfifo fails on a name that exists, so the data set's or the script's own file goes first.
      // For rec.txt there is nothing to remove, which fs::remove accepts.
      fs::remove(dir.path / c.fifo);
      ASSERT_EQ(mkfifo((dir.path / c.fifo).c_str(), 0644), 0);
    }
    std::vector<std::string> args = {"--input", "script.txt", "--hash-log", "hashes.txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const pid_t pid = Spawn(dir, args, (dir.path / ".stdout").string());
    // The child needs time to exec and reach the state named. A signal that came before the exec
    // would meet the default action and end it, so that AwaitEnd gave 128 + 2 = 130 for SIGINT.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, c.signal);
    // 0 means the program caught the signal and exited by itself. Death by SIGTERM would show as
    // 128 + 15 = 143, and a run still blocked after a second as -1.
    EXPECT_EQ(AwaitEnd(pid, std::chrono::seconds(1)), 0) << support::ReadFile(dir.path / ".stderr");
    const std::string log = support::ReadFile(dir.path / "hashes.txt");
    // On failure only the last 200 characters are shown: a log of 1000 is cut from offset 800, a
    // shorter one is shown whole.
    EXPECT_TRUE(WholeLines(log)) << log.substr(log.size() > 200 ? log.size() - 200 : 0);
    // A run blocked on a FIFO may not have reached its first refresh, and WholeLines accepts an
    // empty log, so only the other cases must have logged something.
    if (!c.fifo) {
      EXPECT_FALSE(log.empty());
    }
  }
}

TEST(Stops, AClosedStdoutEndsTheRunAndAFullOneIsAFailedOutput) {
  support::TempDir dir;
  support::PutDataSet({}, dir);
  std::ofstream(dir.path / "script.txt") << "wait 5\npress Space\n" << kLongWait;
  // With an empty path Spawn gives the child a pipe whose read end both processes close, so
  // writing to it raises SIGPIPE or fails with EPIPE. Death by the signal would come back as 128 +
  // 13 = 141.
  const pid_t closed = Spawn(dir, {"--input", "script.txt", "--hash-log", "hashes.txt"}, "");
  EXPECT_EQ(AwaitEnd(closed, std::chrono::seconds(5)), 0) << "no end by SIGPIPE";
  // Must be read before the next Spawn, which truncates .stderr in the same directory.
  EXPECT_EQ(support::ReadFile(dir.path / ".stderr"), "");
  EXPECT_TRUE(WholeLines(support::ReadFile(dir.path / "hashes.txt")));

  const pid_t full = Spawn(dir, {"--input", "script.txt"}, "/dev/full");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // If the failed write has already ended the child, this does no harm: it stays a zombie, its pid
  // not reused, until AwaitEnd reaps it. Status 74 rather than 0 shows that the failed output
  // counts for more than the requested stop.
  kill(full, SIGTERM);
  EXPECT_EQ(AwaitEnd(full, std::chrono::seconds(1)), 74);
  EXPECT_EQ(support::ReadFile(dir.path / ".stderr"),
            "quorvane: can't write standard output: No space left on device\n");
}

// A file size limit is a full disk by another name: the output is named, the
// status is the failed output's, and what was written before stays whole: the
// line the limit cut is left out, not left half there. The limits fall at
// different places in a hash log's line, and in the recording's key edges.
TEST(Stops, AFileSizeLimitIsAFailedOutputNotAKill) {
  struct Case {
    const char* option;
    const char* what;
    rlim_t limit;
  };
  const Case cases[] = {
      {"--hash-log", "the hash log", 4096},
      {"--hash-log", "the hash log", 4097},
      {"--hash-log", "the hash log", 1000},
      {"--record", "the recording", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + std::to_string(c.limit));
    support::TempDir dir;
    support::PutDataSet({}, dir);
    std::string script = "wait 5\npress Space\nwait 100\n";
    for (int i = 0; i < 40; ++i) script += "press Down\nwait 20\n";
    std::ofstream(dir.path / "script.txt") << script;
    const pid_t limited = Spawn(dir, {"--input", "script.txt", c.option, "out.txt"}, "/dev/null", c.limit);
    EXPECT_EQ(AwaitEnd(limited, std::chrono::seconds(10)), 74);
    const std::string err = support::ReadFile(dir.path / ".stderr");
    EXPECT_EQ(err.substr(0, err.find('\n') + 1),
              "quorvane: can't write " + std::string(c.what) + " out.txt: File too large\n");
    const std::string out = support::ReadFile(dir.path / "out.txt");
    EXPECT_LE(out.size(), c.limit);
    EXPECT_GT(out.size() + 40, c.limit) << "more than one line left out";
    if (c.option == std::string("--hash-log")) {
      EXPECT_TRUE(WholeLines(out)) << out.substr(out.size() > 60 ? out.size() - 60 : 0);
    } else {
      EXPECT_TRUE(out.empty() || out.back() == '\n') << out;
      EXPECT_NE(out.find("clock "), std::string::npos) << out;
    }
  }
}

// A fault of an input file is treated as the file missing or short of its
// kind: the first run of each kind is the reference the faults must match.
TEST(Stops, AFaultyInputFileIsTreatedAsAMissingOrShortOne) {
  struct Case {
    const char* file;
    const char* fault;
    // What it is written as: "missing", "dir", "eio" (reads fail), or bytes.
    std::string content;
    const char* like;  // the reference case it must match, or nullptr for a reference
  };
  // The digit sits at offset 65536, the first byte past 64 KiB, so a read that stops there sees
  // blanks only and must behave as with an empty file.
  const std::string blanksThenOne = std::string(65536, ' ') + "1";
  // Order matters: the loop makes one pass, so a reference has to stand above the cases that name
  // it in `like`.
  const Case cases[] = {
      {"QUORVA.INI", "missing", "missing", nullptr},
      {"QUORVA.INI", "a directory", "dir", "missing"},
      {"QUORVA.INI", "unreadable", "eio", "missing"},
      {"QUORVA.INI", "empty", "", nullptr},
      {"QUORVA.INI", "endless (/dev/zero)", "/dev/zero", "empty"},
      {"QUORVA.INI", "the number past 64 KiB", blanksThenOne, "empty"},
      {"bold.fnt", "missing", "missing", nullptr},
      {"bold.fnt", "a directory", "dir", "missing"},
      {"bold.fnt", "unreadable", "eio", "missing"},
      {"bold.fnt", "4096 zero bytes", std::string(4096, '\0'), nullptr},
      {"bold.fnt", "endless (/dev/zero)", "/dev/zero", "4096 zero bytes"},
      {"alku2.pcx", "missing", "missing", nullptr},
      {"alku2.pcx", "a directory", "dir", "missing"},
      {"alku2.pcx", "short", "x", nullptr},
      {"alku2.pcx", "unreadable", "eio", "short"},
      {"alku2.pcx", "endless (/dev/zero)", "/dev/zero", "short"},
  };
  struct Outcome {
    int status;
    std::string out;
  };
  std::map<std::string, Outcome> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ", " + c.fault);
    support::TempDir dir;
    support::RunOptions options;
    // These four words are markers, not bytes to write. The file is removed to free its name for
    // the directory or symlink made below; anything else, the empty string included, replaces its
    // contents.
    if (c.content == "missing" || c.content == "dir" || c.content == "eio" || c.content == "/dev/zero") {
      options.remove = {c.file};
    } else {
      options.replace[c.file] = c.content;
    }
    support::PutDataSet(options, dir);
    if (c.content == "dir") fs::create_directory(dir.path / c.file);
    if (c.content == "eio") fs::create_symlink("/proc/self/mem", dir.path / c.file);  // EIO at offset 0
    if (c.content == "/dev/zero") fs::create_symlink("/dev/zero", dir.path / c.file);
    std::ofstream(dir.path / "script.txt") << "wait 5\npress Space\nwait 300\n";
    support::Run run;
    run.exitCode =
        AwaitEnd(Spawn(dir, {"--input", "script.txt"}, (dir.path / ".stdout").string()), std::chrono::seconds(5));
    run.out = support::ReadFile(dir.path / ".stdout");
    run.err = support::ReadFile(dir.path / ".stderr");
    // Rules out -1, a run still reading an endless file after five seconds, and 128 upwards, a
    // death by signal.
    EXPECT_TRUE(run.exitCode >= 0 && run.exitCode < 128) << "status " << run.exitCode << ": " << run.err;
    // A faulty case looks up its reference's key: the unreadable alku2.pcx is compared under
    // "alku2.pcx/short".
    const std::string key = std::string(c.file) + "/" + (c.like ? c.like : c.fault);
    if (!c.like) {
      seen[key] = {run.exitCode, run.out};
      continue;
    }
    // Without this, seen[key] would quietly insert an empty outcome with status 0 and compare
    // against that.
    ASSERT_TRUE(seen.count(key));
    EXPECT_EQ(run.exitCode, seen[key].status) << run.err;
    EXPECT_EQ(run.out, seen[key].out);
  }
}

TEST(Stops, AnInputScriptThatCantBeReadIsABadCommandLine) {
  struct Case {
    const char* fault;
    const char* path;
    const char* message;
  };
  const Case cases[] = {
      {"missing", "no-such.txt", "no-such.txt:0: can't read the file: No such file or directory\n"},
      {"a directory", "/", "/:0: can't read the file: Is a directory\n"},
      {"unreadable", "/proc/self/mem", "/proc/self/mem:0: can't read the file: Input/output error\n"},
      {"endless", "/dev/zero", "/dev/zero:0: larger than 16 MiB, too large for a script\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    support::TempDir dir;
    support::RunOptions options;
    options.extraArgs = {"--input", c.path};
    const support::Run run = support::RunQuorvane("", options, dir);
    EXPECT_EQ(run.exitCode, 2);
    // The whole of stderr is matched, so a second message would fail the case too.
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
  }
}

// An output that can't be opened stops the run before it starts (status 2);
// one that fails later is reported once and ends it with status 74.
TEST(Stops, OutputsThatCantBeWrittenAreNamedWithTheirReason) {
  struct Case {
    std::vector<std::string> args;
    std::string script;
    int status;
    const char* message;
  };
  // The status follows from when the fault shows: a bad path fails at the open, giving 2, while
  // /dev/full opens well and fails at the write, giving 74. The 74 cases therefore need a script
  // that runs long enough to produce output.
  const Case cases[] = {
      {{"--record", "."}, "", 2, "quorvane: can't write --record .: Is a directory\n"},
      {{"--hash-log", "gone/h.txt"}, "", 2, "quorvane: can't write --hash-log gone/h.txt: No such file or directory\n"},
      {{"--shot-at", "5:gone/a.png"}, "", 2, "quorvane: can't write --shot-at gone/a.png: No such file or directory\n"},
      {{"--shot-at", "5:script.txt/a.png"},
       "",
       2,
       "quorvane: can't write --shot-at script.txt/a.png: Not a directory\n"},
      {{},
       "shot gone/b.png\n",
       2,
       "quorvane: can't write gone/b.png, a shot of the input script: No such file or directory\n"},
      {{"--record", "/dev/full"},
       "wait 5\npress Space\nwait 400\n",
       74,
       "quorvane: can't write the recording /dev/full: No space left on device\n"},
      {{"--hash-log", "/dev/full"},
       "wait 5\npress Space\nwait 400\n",
       74,
       "quorvane: can't write the hash log /dev/full: No space left on device\n"},
      {{"--shot-at", "5:/dev/full"}, "wait 400\n", 74, "quorvane: can't write /dev/full: No space left on device\n"},
  };
  for (const Case& c : cases) {
    // The case with no arguments is named by its script, as args[0] doesn't exist there.
    SCOPED_TRACE(c.args.empty() ? c.script : c.args[0] + " " + c.args[1]);
    support::TempDir dir;
    support::RunOptions options;
    options.extraArgs = c.args;
    const support::Run run = support::RunQuorvane(c.script, options, dir);
    EXPECT_EQ(run.exitCode, c.status);
    // Reported once, first; the end of the input may follow.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.message) << run.err;
    // The first message contains these words itself, so the search starts at the newline that ends
    // it.
    EXPECT_EQ(run.err.find("can't write", run.err.find('\n')), std::string::npos) << run.err;
    if (c.status == 2) {
      EXPECT_EQ(run.out, "") << "the machine started";
    }
  }
}

TEST(Stops, AScriptShotToAnAbsolutePathIsWrittenThereOnly) {
  support::TempDir dir, elsewhere;
  const std::string target = (elsewhere.path / "abs.png").string();
  const support::Run run = support::RunQuorvane("wait 3\nshot " + target + "\nwait 2\n", {}, dir);
  EXPECT_EQ(run.exitCode, 3) << run.err;
  EXPECT_TRUE(fs::exists(target));
  // Where the shot would land if the absolute path were appended to the run's directory: for
  // /tmp/x that is dir/tmp/x/abs.png. relative_path() drops the root, because joining an absolute
  // path with / would discard dir.
  EXPECT_FALSE(fs::exists(dir.path / elsewhere.path.relative_path() / "abs.png")) << "a stray copy";
}

}  // namespace
