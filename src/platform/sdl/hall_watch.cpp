// The hall of fame's Watch and Export.
#include "platform/sdl/hall_watch.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>
#endif

#include "host/host.h"
#include "platform/files.h"
#include "platform/live/settings_table.h"
#include "platform/sdl/screenshots.h"
#include "platform/session/records.h"
#include "platform/session/script.h"

namespace platform::sdl {
using namespace ::host;

#ifdef _WIN32

RecordWatch::~RecordWatch() = default;
std::string RecordWatch::Start(const std::filesystem::path&) { return "Can't watch it: not on this system yet"; }
std::string RecordWatch::Poll() { return ""; }

#else

RecordWatch::~RecordWatch() {
  if (pid_ <= 0) return;
  // The watch's window closes with this one, as a closed window ends a run.
  ::kill(static_cast<pid_t>(pid_), SIGTERM);
  for (int i = 0; i < 300; ++i) {
    if (::waitpid(static_cast<pid_t>(pid_), nullptr, WNOHANG) != 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(static_cast<pid_t>(pid_), SIGKILL);
  ::waitpid(static_cast<pid_t>(pid_), nullptr, 0);
}

std::string RecordWatch::Start(const std::filesystem::path& record) {
  if (pid_ > 0) return "A recording is being watched already";
  const std::filesystem::path program = ExecutableFile();
  if (program.empty()) return "Can't watch it: the program's own file is unknown";
  const std::string data = DataFile("QUORVA.INI");
  std::vector<std::string> args = {PathText(program), "--watch", PathText(record), "--data-dir",
                                   PathText(PathOf(data).parent_path())};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child's text console goes nowhere; its stderr is ours.
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (pid < 0) return std::string("Can't watch it: ") + std::strerror(errno);
  pid_ = pid;
  std::fprintf(stderr, "quorvane: watching %s\n", PathText(record).c_str());
  return "Watching it in a window of its own: Esc there comes back";
}

std::string RecordWatch::Poll() {
  if (pid_ <= 0) return "";
  int status = 0;
  const pid_t done = ::waitpid(static_cast<pid_t>(pid_), &status, WNOHANG);
  if (done == 0) return "";
  pid_ = 0;
  const int code = done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // 3: the recording played to its end; 0: the player left it.
  if (code == 3) return "The recording played to its end";
  if (code == 0) return "Left the recording";
  std::fprintf(stderr, "quorvane: the watch ended with status %d\n", code);
  return "The watch failed (status " + std::to_string(code) + "); stderr says why";
}

#endif

std::string ExportRecordFile(const std::filesystem::path& record, std::filesystem::path* copy,
                             const std::filesystem::path& folder) {
  const std::filesystem::path directory = folder.empty() ? ScreenshotDirectory() : folder;
  std::string text;
  if (const std::string why = ReadScriptFile(PathText(record), &text, true); !why.empty())
    return "Can't export it: " + why;
  if (text.size() > kMaxRecordBytes) return "Can't export it: the file is larger than a record can be";
  std::error_code ec;
  if (!std::filesystem::create_directories(directory, ec) && ec) return "Can't export it: " + ec.message();
  // Written whole under a temporary name, then given its own: a copy is
  // complete or absent, and never takes the name of a file that is there.
  std::string temp = PathText(directory / ".quorvane-record-XXXXXX");
  const int fd = MakeTemporary(temp);
  if (fd < 0) return std::string("Can't export it: ") + std::strerror(errno);
  size_t written = 0;
  while (written < text.size()) {
    const auto n = ::write(fd, text.data() + written, static_cast<unsigned>(text.size() - written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  int error = written == text.size() ? 0 : (errno ? errno : EIO);
  if (!error) {
    SetFileMode(fd, 0644);
    if (SyncFile(fd) != 0) error = errno;
  }
  ::close(fd);
  const std::string stem = PathText(record.stem()), type = PathText(record.extension());
  std::filesystem::path made;
  for (int n = 1; !error && n < 1000; ++n) {
    const std::filesystem::path name = directory / PathOf(n == 1 ? stem + type : stem + "-" + std::to_string(n) + type);
    if (LinkNew(temp, PathText(name)) == 0) {
      made = name;
      break;
    }
    if (errno != EEXIST) error = errno;
  }
  RemoveFile(temp);
  if (made.empty()) return std::string("Can't export it: ") + std::strerror(error ? error : EEXIST);
  SyncFolder(PathText(directory));
  std::fprintf(stderr, "quorvane: exported %s as %s\n", PathText(record).c_str(), PathText(made).c_str());
  if (copy) *copy = made;
  return "Exported as " + Escaped(PathText(made));
}

}  // namespace platform::sdl
