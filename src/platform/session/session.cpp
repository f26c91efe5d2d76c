#include "platform/session/session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/language.h"
#include "platform/live/screenshot.h"

#ifdef QUORVANE_HAVE_VIDEO
#include "platform/session/video.h"
#endif

namespace host::session {
namespace {

// An output file and the name the player gave it, for the messages.
struct Output {
  std::FILE* file = nullptr;
  std::string name;
  const char* what = "";  // "the hash log", "the recording"
};

// Guards the files against Abandon from another thread; the run's own thread
// is the only one that writes.
std::mutex files;
Output hashLog{nullptr, "", "the hash log"};
Output record{nullptr, "", "the recording"};
uint64_t recordTick = 0;
std::vector<ShotAt> shots;
std::string startDir;
bool failed = false;
#ifdef QUORVANE_HAVE_VIDEO
std::string videoName;
bool videoLive = false;  // a live run's video never holds the machine up
#endif

std::string Resolve(const std::string& file) {
  return !file.empty() && file.front() == '/' ? file : startDir + "/" + file;
}

std::string Describe(int error) { return std::strerror(error); }

// Why a file could not be created or replaced at `path`, or "" when it could
// (as far as can be told without creating it).
std::string WhyNotWritable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Describe(EISDIR);
    if (::access(path.c_str(), W_OK) != 0) return Describe(errno);
    return "";
  }
  if (errno != ENOENT) return Describe(errno);
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const char* parent = folder.empty() ? "." : folder.c_str();
  if (::stat(parent, &st) != 0) return Describe(errno);
  if (!S_ISDIR(st.st_mode)) return Describe(ENOTDIR);
  if (::access(parent, W_OK | X_OK) != 0) return Describe(errno);
  return "";
}

// Opens `out` for `name` (nothing when no name); the message of a failure, or "".
std::string Open(Output& out, const std::string& name, const char* option) {
  if (name.empty() || out.file) return "";
  out.name = name;
  out.file = std::fopen(Resolve(name).c_str(), "w");
  if (!out.file) return std::string("can't write ") + option + " " + name + ": " + Describe(errno);
  // Line by line: whoever watches the run sees each refresh's line as it is made.
  std::setvbuf(out.file, nullptr, _IOLBF, BUFSIZ);
  return "";
}

// After a write to `out`: a failure is reported and the output given up.
void Check(Output& out, bool ok) {
  if (ok && !std::ferror(out.file)) return;
  const int error = errno;
  std::lock_guard<std::mutex> lock(files);
  std::fclose(out.file);
  out.file = nullptr;
  OutputFailed(std::string(out.what) + " " + out.name, error);
}

bool Close(Output& out) {
  if (!out.file) return true;
  std::lock_guard<std::mutex> lock(files);
  const bool written = !std::ferror(out.file);
  const bool ok = std::fclose(out.file) == 0 && written;
  const int error = errno;
  out.file = nullptr;
  if (!ok) OutputFailed(std::string(out.what) + " " + out.name, error);
  return ok;
}

#ifdef QUORVANE_HAVE_VIDEO
video::Settings VideoSettings(const Config& config) {
  return video::Settings{config.video, config.videoScale, config.videoWidth, config.videoHeight};
}

// After a video write failed: reported, and the video finished as far as it got.
void VideoFailed(int error) {
  int ignored = 0;
  video::Close(ignored);
  OutputFailed("the video " + videoName, error);
}
#endif

}  // namespace

std::string CheckOutputs(const Config& config) {
  startDir = config.startDir;
  for (const ShotAt& s : config.shots)
    if (std::string why = WhyNotWritable(Resolve(s.file)); !why.empty())
      return "can't write --shot-at " + s.file + ": " + why;
  for (const ScriptAction& a : config.script.actions)
    if (a.kind == ScriptAction::Shot)
      if (std::string why = WhyNotWritable(Resolve(a.file)); !why.empty())
        return "can't write " + a.file + ", a shot of the input script: " + why;
  if (!config.video.empty()) {
#ifdef QUORVANE_HAVE_VIDEO
    std::string why = WhyNotWritable(Resolve(config.video));
    if (why.empty()) why = video::Check(VideoSettings(config));
    if (!why.empty()) return "can't write --video " + config.video + ": " + why;
#else
    return "can't write --video " + config.video + ": this build makes no videos";
#endif
  }
  if (std::string why = Open(hashLog, config.hashLog, "--hash-log"); !why.empty()) return why;
  return Open(record, config.record, "--record");
}

namespace {

// The recording's first lines: its clock and, when it isn't the original
// Finnish, the language (the replay must draw the same menus).
void WriteHead(TimeOfDay t, uint8_t language) {
  int n = std::fprintf(record.file, "clock %02u:%02u:%02u.%02u\n", t.hours, t.minutes, t.seconds, t.hundredths);
  if (n > 0 && language != 0)
    n = std::fprintf(record.file, "language %s\n", std::string(LanguageName(language)).c_str());
  Check(record, n > 0 && std::fflush(record.file) == 0);
}

void Empty(Output& out) {
  struct stat st {};
  if (!out.file || std::fflush(out.file) != 0 || ::fstat(fileno(out.file), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (::ftruncate(fileno(out.file), 0) != 0) return;
  std::rewind(out.file);
}

}  // namespace

void Rewind(TimeOfDay clock, uint8_t language) {
  Empty(hashLog);
  Empty(record);
  if (record.file) WriteHead(clock, language);
  recordTick = 0;
#ifdef QUORVANE_HAVE_VIDEO
  // The video ends at the load, finished so that it plays: encoding the replay
  // again would hold a live load up for as long as the encoder takes.
  if (int error = 0; !video::Close(error)) OutputFailed("the video " + videoName, error);
#endif
}

void Begin(const Config& config) {
  startDir = config.startDir;
  shots = config.shots;
  failed = false;
  for (const std::string& why : {Open(hashLog, config.hashLog, "--hash-log"), Open(record, config.record, "--record")})
    if (!why.empty()) {
      std::fprintf(stderr, "quorvane: %s\n", why.c_str());
      failed = true;
    }
  if (record.file) WriteHead(GetTimeOfDay(), config.language.value_or(0));
  recordTick = 0;
#ifdef QUORVANE_HAVE_VIDEO
  videoName = config.video;
  if (!config.video.empty()) {
    videoLive = CurrentBackend() && CurrentBackend()->Live();
    if (std::string why = video::Open(VideoSettings(config), Resolve(config.video)); !why.empty()) {
      std::fprintf(stderr, "quorvane: can't write --video %s: %s\n", config.video.c_str(), why.c_str());
      failed = true;
    }
  }
#endif
}

void OnRefresh(uint64_t tick) {
  if (hashLog.file) {
    const int n = std::fprintf(hashLog.file, "%llu %016llx\n", static_cast<unsigned long long>(tick),
                               static_cast<unsigned long long>(StateHash()));
    Check(hashLog, n > 0);
  }
  for (const ShotAt& s : shots)
    if (s.tick == tick) Shot(s.file);
#ifdef QUORVANE_HAVE_VIDEO
  if (int error = 0; !video::Frame(tick, videoLive, error)) VideoFailed(error);
#endif
}

void OnKey(KeyCode key, bool down, int character, bool repeat) {
  if (!record.file) return;
  std::string_view name = KeyName(key);
  if (name.empty()) return;
  uint64_t tick = Tick();
  bool ok = true;
  if (tick > recordTick)
    ok &= std::fprintf(record.file, "wait %llu\n", static_cast<unsigned long long>(tick - recordTick)) > 0;
  recordTick = tick;
  // A typematic repeat keeps its mark: replayed as a fresh down it would toggle
  // CapsLock or NumLock where the live run did not.
  const char* edge = !down ? "up" : repeat ? "repeat" : "down";
  if (character >= 0)
    ok &= std::fprintf(record.file, "%s %.*s %d\n", edge, static_cast<int>(name.size()), name.data(), character) > 0;
  else
    ok &= std::fprintf(record.file, "%s %.*s\n", edge, static_cast<int>(name.size()), name.data()) > 0;
  // Flushed at once: the recording is whole up to the last key whatever ends the run.
  Check(record, ok && std::fflush(record.file) == 0);
}

void Shot(const std::string& file) {
  errno = 0;
  if (!WriteScreenshot(Resolve(file))) OutputFailed(file, errno);
}

void OutputFailed(const std::string& what, int error) {
  failed = true;
  if (error != 0)
    std::fprintf(stderr, "quorvane: can't write %s: %s\n", what.c_str(), Describe(error).c_str());
  else
    std::fprintf(stderr, "quorvane: can't write %s\n", what.c_str());
}

bool End() {
  const bool hashesClosed = Close(hashLog);
  const bool recordClosed = Close(record);
  bool videoClosed = true;
#ifdef QUORVANE_HAVE_VIDEO
  if (int error = 0; !video::Close(error)) {
    OutputFailed("the video " + videoName, error);
    videoClosed = false;
  }
#endif
  return hashesClosed && recordClosed && videoClosed && !failed;
}

void Abandon() {
#ifdef QUORVANE_HAVE_VIDEO
  video::Abandon();
#endif
  std::unique_lock<std::mutex> lock(files, std::try_to_lock);
  if (!lock.owns_lock()) return;
  for (Output* out : {&hashLog, &record}) {
    if (out->file && ftrylockfile(out->file) == 0) {
      std::fflush(out->file);
      funlockfile(out->file);
    }
  }
}

}  // namespace host::session
