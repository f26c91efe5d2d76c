// child_run.h — a second run of this program beside the window (the menu's
// video of the session, the hall of fame's watch): started, looked at without
// waiting, and stopped with the window. POSIX only; on Windows the callers
// refuse before they get here.
//
// Usage: long pid = StartChild({program, "--watch", file}, -1); then at each
// refresh ChildEnded(pid) gives nothing while it runs, else its exit status
// (-1 for a signal); StopChild(pid) ends one still running, as a stop signal
// ends a run, and waits for it.
#pragma once

#ifndef _WIN32

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform::sdl {

// `args` with the program's file first. The child's text console goes
// nowhere and its stderr is ours; `input`, when not -1, is its descriptor 3.
// The child's id, or -1 with errno set.
inline long StartChild(std::vector<std::string> args, int input) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (input >= 0) ::dup2(input, 3);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

inline std::optional<int> ChildEnded(long pid) {
  int status = 0;
  const pid_t done = ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
  if (done == 0) return std::nullopt;
  return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// SIGTERM, three seconds to finish its outputs, then SIGKILL.
inline void StopChild(long pid) {
  ::kill(static_cast<pid_t>(pid), SIGTERM);
  for (int i = 0; i < 300; ++i) {
    if (::waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG) != 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  ::waitpid(static_cast<pid_t>(pid), nullptr, 0);
}

}  // namespace platform::sdl

#endif
