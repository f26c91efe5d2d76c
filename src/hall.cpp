/*
 * Lets a game record be checked by replaying it in a child process, and prints the hall of fame as
 * tables. ChildChecker returns a function that writes the record to a temporary file, has RunChild
 * start the program on it with --verify, and reads the verdict from the child's captured output.
 * PrintScores works apart from that: it reads the hall's folder and prints what it finds, with no
 * replay.
 */
#include "hall.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <regex>
#include <vector>

#ifndef _WIN32
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#endif

#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/live/settings_table.h"

namespace {

#ifndef _WIN32
// Runs `argv`, its stdout and stderr into `out` (at most 64 KiB of them) for at
// most `seconds`. The exit status, or -1 when it could not run or was stopped.
int RunChild(const std::vector<std::string>& args, int seconds, std::string& out) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  // The pointers lead into the strings of args, which outlive the call; execv needs the closing
  // null to find the end of the list.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipeFds[0]), close(pipeFds[1]);
    return -1;
  }
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    dup2(pipeFds[1], STDERR_FILENO);
    close(pipeFds[0]), close(pipeFds[1]);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent, which would otherwise run or be flushed twice.
    _exit(127);
  }
  // The parent must drop its own write end, or read would never report the end of the output and
  // each run would last until the deadline.
  close(pipeFds[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool timedOut = false;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{pipeFds[0], POLLIN, 0};
    const int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    // A poll that ran out of time goes round again, and the deadline test at the top ends the
    // loop.
    if (r <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Output beyond the limit is still read but dropped, so the child can't block on a full pipe.
    if (out.size() < (64u << 10)) out.append(buffer, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  // The kill must come before waitpid, which has no time limit of its own.
  if (timedOut) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}
#endif

std::string Hex(uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, v);
  return text;
}

std::string Seconds(uint64_t refreshes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(refreshes) / platform::kRefreshHz);
  return text;
}

// Minutes, then seconds padded to four characters: 65 s gives 1 and 65 - 60 = 5, printed as
// "1:05.0".
std::string Clock(uint64_t refreshes) {
  const double s = static_cast<double>(refreshes) / platform::kRefreshHz;
  char text[32];
  std::snprintf(text, sizeof text, "%d:%04.1f", static_cast<int>(s / 60), s - 60 * static_cast<int>(s / 60));
  return text;
}

std::string LocalDate(int64_t seconds) {
  const std::tm tm = platform::LocalTime(static_cast<std::time_t>(seconds));
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &tm);
  return text;
}

}  // namespace

platform::RecordChecker ChildChecker(const std::filesystem::path& executable, const std::string& dataDir,
                                     const std::filesystem::path& folder) {
  // Captured by value, so the checker can be kept after the arguments of ChildChecker are gone.
  return [executable, dataDir, folder](const std::string& text) {
    platform::CheckResult result;
#ifdef _WIN32
    (void)text;
    result.why = "a game can't be checked on this system yet";
#else
    if (executable.empty()) {
      result.why = "the program's own file is unknown, so nothing can replay the game";
      return result;
    }
    // The record goes to a temporary file of the hall's folder for the check
    // and is gone after it.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string temp = platform::PathText(folder / ".check-XXXXXX");
    const int fd = platform::MakeTemporary(temp);
    if (fd < 0) {
      result.why = std::string("no file to check it in: ") + std::strerror(errno);
      return result;
    }
    size_t done = 0;
    // write may take only part of the text, so it goes on from done; an error leaves done short of
    // the size, which the status below turns into -2.
    while (done < text.size()) {
      const ssize_t n = write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
    std::string out;
    // -2 lies outside what RunChild returns (-1, or an exit status from 0 up), so a record cut
    // short is never replayed and gets its own message.
    const int status =
        done == text.size()
            ? RunChild({platform::PathText(executable), "--verify", temp, "--data-dir", dataDir}, kCheckSeconds, out)
            : -2;
    platform::RemoveFile(temp);
    std::smatch m;
    static const std::regex line(": tick ([0-9]+), machine ([0-9a-f]{16}), score ([0-9]+), matched\n");
    // Both are required, exit status 0 and the full "matched" line; the matches in m point into
    // out, which must stay unchanged while they are read.
    if (status == 0 && std::regex_search(out, m, line)) {
      result.ran = true;
      result.machine = std::stoull(m[2].str(), nullptr, 16);
      result.score = std::stoull(m[3].str());
    } else if (status == -2) {
      result.why = "it could not be written for its check";
    } else if (status == -1) {
      result.why = "its replay did not finish in " + std::to_string(kCheckSeconds) + " s";
    } else {
      // Only the first line is quoted, at most 300 characters of it; without a newline end is npos
      // and the 300 decides.
      const size_t end = out.find('\n');
      result.why = "its replay says " + platform::Escaped(out.substr(0, std::min<size_t>(end, 300)));
    }
#endif
    return result;
  };
}

int PrintScores(bool withSplits) {
  const std::filesystem::path folder = platform::HallDirectory();
  const platform::Hall hall = platform::ReadHall(folder);
  // Refused files are only reported, on stderr; they don't change the exit status, and the
  // remaining entries are still listed.
  for (const platform::RefusedFile& r : hall.refused)
    std::fprintf(stderr, "quorvane: %s refused: %s\n", platform::Escaped(platform::PathText(r.file)).c_str(),
                 r.why.c_str());
  if (!hall.unreadable.empty()) {
    std::fprintf(stderr, "quorvane: can't read the hall of fame in %s: %s\n",
                 platform::Escaped(platform::PathText(folder)).c_str(), hall.unreadable.c_str());
    return 1;
  }
  if (hall.entries.empty()) {
    std::printf("The hall of fame is empty (%s).\n", platform::Escaped(platform::PathText(folder)).c_str());
    return 0;
  }
  const platform::Record* kind = nullptr;
  int place = 0;
  for (const platform::HallEntry& e : hall.entries) {
    const platform::Record& r = e.record;
    // A heading starts wherever the kind differs from the entry before, and places count from 1
    // again. Nothing is sorted here, so entries of one kind must arrive side by side and in rank
    // order.
    if (!kind || !platform::SameKind(*kind, r)) {
      std::printf("%sLength %d, %s\n", kind ? "\n" : "", r.difficulty, r.collect ? "collect mode" : "growth");
      std::printf("  # %10s %5s %8s %16s %5s  %-16s %s\n", "score", "level", "play", "date", "ended", "machine",
                  "file");
      kind = &r;
      place = 0;
    }
    std::printf("%3d %10" PRIu64 " %5d %8s %16s %5s  %s %s\n", ++place, r.score, r.level, Clock(r.playTicks).c_str(),
                LocalDate(r.date).c_str(), r.crashed ? "crash" : "esc", Hex(r.machine).c_str(),
                platform::Escaped(e.file.filename().string()).c_str());
    if (withSplits)
      for (size_t i = 0; i < r.splits.size(); ++i)
        std::printf("      level %d: %u frames, %s\n", r.level - static_cast<int>(r.splits.size() - 1 - i), r.splits[i],
                    Seconds(r.splits[i]).c_str());
  }
  return 0;
}
