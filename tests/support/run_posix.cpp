// RunCommandLine on POSIX: the program in a child process of its own, in
// the run's folder, its output in files there.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "support/harness.h"

namespace fs = std::filesystem;

namespace support {

Run RunCommandLine(const std::vector<std::string>& arguments, const TempDir& dir) {
  Run run;
  run.dir = dir.path;
  std::vector<std::string> args = {QuorvaneBin().string()};
  args.insert(args.end(), arguments.begin(), arguments.end());

  fs::path outFile = dir.path / ".stdout", errFile = dir.path / ".stderr";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path.c_str()) != 0) _exit(127);
    FILE* o = std::freopen(outFile.c_str(), "w", stdout);
    FILE* e = std::freopen(errFile.c_str(), "w", stderr);
    if (!o || !e) _exit(127);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadFile(outFile);
  run.err = ReadFile(errFile);
  return run;
}

}  // namespace support
