// spawn.h — running the real binary as a child the test can signal, starve
// and time: for the stops and the outputs.
//
// Usage: const pid_t pid = spawn::Spawn(dir, {"--input", "script.txt"}, out);
// kill(pid, SIGTERM); spawn::AwaitEnd(pid, 1s) is its exit status.
// spawn::WholeLines(log) says every line of a hash log is whole;
// spawn::BlockedOnPipe(pid) that the run waits on a reader that stopped reading.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/harness.h"

namespace spawn {

using Clock = std::chrono::steady_clock;

// Runs quorvane in `dir` (its data directory too) with `args`, headless
// unless `headless` is false (it then has no display to open: no DISPLAY, no
// Wayland, SDL's X11 driver asked for). stdout goes to `out`, or to a pipe
// nobody reads when `out` is empty; `fileLimit` is the largest file it may
// write (ulimit -f).
inline pid_t Spawn(const support::TempDir& dir, const std::vector<std::string>& args, const std::string& out,
                   rlim_t fileLimit = RLIM_INFINITY, bool headless = true) {
  int unread[2] = {-1, -1};
  if (out.empty() && pipe(unread) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path.c_str()) != 0) _exit(127);
    const int o = out.empty() ? unread[1] : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open((dir.path / ".stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(127);
    if (out.empty()) close(unread[0]);
    const rlimit limit{fileLimit, fileLimit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    std::vector<std::string> all = {support::QuorvaneBin().string(), "--data-dir", dir.path.string()};
    if (headless) {
      all.insert(all.begin() + 1, "--headless");
    } else {
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (out.empty()) close(unread[0]), close(unread[1]);
  return pid;
}

// The exit status of `pid` once it ends, or -1 when it is still going after
// `limit` (it is then killed).
inline int AwaitEnd(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Some thread of `pid` waits in a write to a pipe or a FIFO that is full.
inline bool BlockedOnPipe(pid_t pid) {
  std::error_code ec;
  for (const std::filesystem::directory_entry& t :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
    if (support::ReadFile(t.path() / "wchan").ends_with("pipe_write")) return true;  // anon_pipe_write of late
  return false;
}

// Every line of a hash log is whole: a tick and a 16-digit hash.
inline bool WholeLines(const std::string& log) {
  static const std::regex line("[0-9]+ [0-9a-f]{16}\n");
  for (size_t at = 0; at < log.size();) {
    const size_t end = log.find('\n', at);
    if (end == std::string::npos || !std::regex_match(log.substr(at, end - at + 1), line)) return false;
    at = end + 1;
  }
  return true;
}

}  // namespace spawn
