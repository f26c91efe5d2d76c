// The hall of fame's Watch and Export.
#include "platform/sdl/hall_watch.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "platform/files.h"
#include "platform/live/settings_table.h"
#include "platform/new_file.h"
#include "platform/sdl/child_run.h"
#include "platform/sdl/screenshots.h"
#include "platform/session/records.h"
#include "platform/session/script.h"

namespace platform::sdl {
using namespace ::host;

#ifdef _WIN32

RecordWatch::~RecordWatch() = default;
// pid_ stays 0 here, so Running() is false and Poll has nothing to report.
std::string RecordWatch::Start(const std::filesystem::path&) { return "Can't watch it: not on this system yet"; }
std::string RecordWatch::Poll() { return ""; }

#else

RecordWatch::~RecordWatch() {
  // No watch was started, or Poll has already seen it end, so there is no child to stop.
  if (pid_ <= 0) return;
  // The watch's window closes with this one, as a closed window ends a run.
  StopChild(pid_);
}

std::string RecordWatch::Start(const std::filesystem::path& record) {
  // pid_ stays set until Poll sees the child end, so a new watch is refused until then, even if
  // the other window has already gone.
  if (pid_ > 0) return "A recording is being watched already";
  const std::filesystem::path program = ExecutableFile();
  if (program.empty()) return "Can't watch it: the program's own file is unknown";
  // The child is handed, as --data-dir, the folder of the QUORVA.INI path this run uses, so that
  // both work from the same data.
  const std::string data = DataFile("QUORVA.INI");
  std::vector<std::string> args = {PathText(program), "--watch", PathText(record), "--data-dir",
                                   PathText(PathOf(data).parent_path())};
  const long pid = StartChild(std::move(args), -1);
  // pid_ is set only after a good start, so a failed one leaves Start free to be called again.
  if (pid < 0) return std::string("Can't watch it: ") + std::strerror(errno);
  pid_ = pid;
  std::fprintf(stderr, "quorvane: watching %s\n", PathText(record).c_str());
  return "Watching it in a window of its own: Esc there comes back";
}

std::string RecordWatch::Poll() {
  if (pid_ <= 0) return "";
  const std::optional<int> ended = ChildEnded(pid_);
  if (!ended) return "";
  // Cleared before the status is looked at: the ending is reported once, Start may run again, and
  // the destructor won't stop a process that is gone.
  pid_ = 0;
  const int code = *ended;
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
  // create_directories also answers false for a folder that is already there, so only ec tells a
  // failure.
  if (!std::filesystem::create_directories(directory, ec) && ec) return "Can't export it: " + ec.message();
  // Written whole under a temporary name, then given its own: a copy is
  // complete or absent, and never takes the name of a file that is there.
  const std::string stem = PathText(record.stem()), type = PathText(record.extension());
  std::string why;
  const std::optional<std::filesystem::path> kept = WriteNewFile(
      directory, ".quorvane-record-XXXXXX", text,
      [&](long long n) -> std::optional<std::filesystem::path> {
        // For run.rec the names are run.rec at n = 1, run-2.rec at 2 and so on up to run-999.rec;
        // from 1000 no name is offered.
        if (n >= 1000) return std::nullopt;
        return directory / PathOf(n == 1 ? stem + type : stem + "-" + std::to_string(n) + type);
      },
      &why);
  // An empty why leaves no reason to show, so the system's text for EEXIST stands in.
  if (!kept) return "Can't export it: " + (why.empty() ? std::string(std::strerror(EEXIST)) : why);
  const std::filesystem::path made = *kept;
  SyncFolder(PathText(directory));
  std::fprintf(stderr, "quorvane: exported %s as %s\n", PathText(record).c_str(), PathText(made).c_str());
  if (copy) *copy = made;
  return "Exported as " + Escaped(PathText(made));
}

}  // namespace platform::sdl
