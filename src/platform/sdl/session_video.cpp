// The menu's video of the session so far, made by a second run of the program.
#include "platform/sdl/session_video.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "host/host.h"
#include "platform/files.h"
#include "platform/live/settings_table.h"
#include "platform/sdl/child_run.h"
#include "platform/sdl/screenshots.h"
#include "platform/session/session.h"

namespace platform::sdl {
using namespace ::host;
namespace {

// The first free quorvane-video-NNNN.mkv there, one past the highest.
std::filesystem::path NextVideo(const std::filesystem::path& directory) {
  constexpr std::string_view kStem = "quorvane-video-", kType = ".mkv";
  long long highest = 0;
  std::error_code ec;
  // With an error code passed in, a directory that can't be opened gives an empty loop instead of
  // an exception, and the number starts at 0001.
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
    const std::string name = PathText(entry.path().filename());
    // The length test asks for at least one character between stem and type, so the range parsed
    // below can't be empty or run backwards.
    if (name.size() <= kStem.size() + kType.size() || !name.starts_with(kStem) || !name.ends_with(kType)) continue;
    long long n = 0;
    const char* first = name.data() + kStem.size();
    const char* last = name.data() + name.size() - kType.size();
    const auto [end, error] = std::from_chars(first, last, n);
    // The digits must fill the whole middle: "quorvane-video-12b.mkv" stops before `last` and is
    // passed over, as is a number too big for long long.
    if (error == std::errc{} && end == last && n > highest) highest = n;
  }
  // Gaps aren't filled: with 0001 and 0007 there, the next is 0008. Four digits are a minimum, so
  // 9999 is followed by 10000.
  char name[48];
  std::snprintf(name, sizeof name, "quorvane-video-%04lld.mkv", highest + 1);
  return directory / name;
}

}  // namespace

std::string RecordingOfState(const std::string& state) {
  std::string out;
  size_t at = 0;
  while (at < state.size()) {
    const size_t end = state.find('\n', at);
    const std::string_view line(state.data() + at, (end == std::string::npos ? state.size() : end) - at);
    // A last line without a newline still counts, and `at` then lands on the size, which ends the
    // loop.
    at = end == std::string::npos ? state.size() : end + 1;
    if (line.starts_with("state-version ") || line.starts_with("state-data ")) continue;
    if (line.starts_with("state-end ")) {
      // Ten is the length of "state-end ". Only the first word after it is kept: "state-end 4200
      // x" becomes "end 4200 signal". With no second space, find gives npos and the whole rest is
      // taken.
      const std::string_view rest = line.substr(10);
      out.append("end ").append(rest.substr(0, rest.find(' '))).append(" signal\n");
      continue;
    }
    out.append(line).append("\n");
  }
  return out;
}

#ifdef _WIN32

SessionVideo::~SessionVideo() = default;
std::string SessionVideo::Start(const std::string&) { return "Can't make a video: this build makes no videos"; }
std::string SessionVideo::Poll() { return ""; }

#else

SessionVideo::~SessionVideo() {
  if (pid_ <= 0) return;
  // Stopped as a stop signal stops a run: the video ends with the frames it has.
  StopChild(pid_);
}

// `pid_` is set only once the child has started, so a failure on the way leaves Running() false
// and Start can be called again. A run that has ended still blocks a new one until Poll has
// noticed it.
std::string SessionVideo::Start(const std::string& state) {
  if (pid_ > 0) return "A video is being made already: " + Escaped(PathText(file_));
  if (const std::string no = session::NoVideos(); !no.empty()) return "Can't make a video: " + no;
  const std::filesystem::path directory = ScreenshotDirectory();
  std::error_code ec;
  // create_directories also returns false when the directory exists already, so only a set `ec`
  // counts as failure.
  if (!std::filesystem::create_directories(directory, ec) && ec) return "Can't make a video: " + ec.message();
  // The events in a file that goes as soon as it is made: the run reads it by its descriptor.
  std::string temp = PathText(directory / ".quorvane-video-XXXXXX");
  const int fd = MakeTemporary(temp);
  if (fd < 0) return std::string("Can't make a video: ") + std::strerror(errno);
  ::unlink(temp.c_str());
  const std::string text = RecordingOfState(state);
  // write may take only part of the text, so the loop goes on from `done`; a call interrupted by a
  // signal is simply repeated.
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The reason is taken before close, which may change errno.
      const std::string why = std::strerror(errno);
      ::close(fd);
      return "Can't make a video: " + why;
    }
    done += static_cast<size_t>(n);
  }
  file_ = NextVideo(directory);
  const std::string program = PathText(ExecutableFile()), data = DataFile("QUORVA.INI");
  const std::string dataDir = PathText(PathOf(data).parent_path()), video = PathText(file_);
  std::vector<std::string> args = {program,   "--headless", "--data-dir", dataDir,
                                   "--input", "/dev/fd/3",  "--video",    video};
  // The child: the events as descriptor 3.
  const long pid = StartChild(std::move(args), fd);
  // Saved for the same reason: the close below runs whether or not the child started, and this
  // process has no more use for the descriptor.
  const int error = errno;
  ::close(fd);
  if (pid < 0) return std::string("Can't make a video: ") + std::strerror(error);
  pid_ = pid;
  std::fprintf(stderr, "quorvane: making a video of the session so far: %s\n", video.c_str());
  return "Making a video of this session: " + Escaped(video);
}

std::string SessionVideo::Poll() {
  if (pid_ <= 0) return "";
  const std::optional<int> ended = ChildEnded(pid_);
  if (!ended) return "";
  // Cleared before the notice is made, so an ending is told once and Start is free again, whether
  // the video succeeded or failed.
  pid_ = 0;
  const std::string file = Escaped(PathText(file_));
  if (*ended == 0) {
    std::fprintf(stderr, "quorvane: video %s\n", PathText(file_).c_str());
    return "Video saved as " + file;
  }
  const int code = *ended;
  std::fprintf(stderr, "quorvane: the video %s failed (status %d)\n", PathText(file_).c_str(), code);
  return "Video failed (status " + std::to_string(code) + "); stderr says why";
}

#endif

}  // namespace platform::sdl
