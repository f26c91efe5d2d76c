#include "platform/session/session.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>

#include "host/datafile.h"
#include "platform/escape.h"
#include "platform/files.h"
#include "platform/language.h"
#include "platform/picture/screenshot.h"
#include "platform/replace_file.h"
#include "platform/run.h"

#ifdef QUORVANE_HAVE_VIDEO
#include "platform/session/video.h"
#endif

namespace platform::session {
using namespace ::host;
namespace {

// An output file of the run. Until the run has started it is a replacement
// beside the player's file (which stays as it was); at the first refresh it
// is renamed over it (a video once it is finished: until its trailer is
// written it doesn't play). A FIFO or a device is written where it is.
struct Output {
  const char* what;    // "the hash log", "the recording", "the video"
  const char* option;  // "--hash-log", "--record", "--video"
  std::string name;    // as the player gave it, for the messages
  std::string path;    // where it is written: the replacement or the FIFO/device
  Replacement replacement;
  int fd = -1;
  bool inPlace = false;
};

// Guards the outputs' files against Abandon from another thread; the run's
// own thread is the only one that writes. Never held across a call that may
// block (opening a FIFO, a write), so Abandon's wait for it is short.
std::timed_mutex files;
constexpr auto kFilesWait = std::chrono::seconds(1);
Output hashLog{"the hash log", "--hash-log", "", "", {}, -1};
Output record{"the recording", "--record", "", "", {}, -1};
Output videoOut{"the video", "--video", "", "", {}, -1};
// The output whose write is under way, for Abandon to name when it never returns.
std::atomic<const Output*> writing = nullptr;
std::atomic<bool> started = false;  // the first refresh has come: the outputs replaced their files
uint64_t recordTick = 0;
std::vector<ShotAt> shots;
std::string startDir;
bool failed = false;
#ifdef QUORVANE_HAVE_VIDEO
bool videoLive = false;  // a live run's video never holds the machine up
// A failed write of the video is on stderr already: an end without
// unwinding doesn't tell it again.
std::atomic<bool> videoFailureTold = false;
#endif

// The game's own files in the data directory: an output must not land on one.
constexpr const char* kDataFiles[] = {"QUORVA.INI", "bold.fnt", "alku2.pcx", "menu.pcx", "zazid2.pcx", "loppu.pcx"};

std::string Resolve(const std::string& file) { return IsAbsolutePath(file) ? file : startDir + "/" + file; }

std::string Describe(int error) { return std::strerror(error); }

// Written where it is rather than replaced: what can't be renamed over (a
// FIFO, a device, a socket) and the kernel's own files (/dev/stdout, /proc/self/fd/N).
bool WrittenInPlace(const std::string& path) {
  struct stat st {};
  if (StatPath(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return true;
  return path.starts_with("/dev/") || path.starts_with("/proc/");
}

// The file an output at `path` lands on: the end of its links when it is replaced.
std::string Landing(const std::string& path) {
  if (WrittenInPlace(path)) return path;
  const std::string file = FinalTarget(path);
  return file.empty() ? path : file;
}

// Why a file could not be created or replaced at `path`, or "" when it could
// (as far as can be told without creating it).
std::string WhyNotWritable(const std::string& path) {
  const std::string file = WrittenInPlace(path) ? path : FinalTarget(path);
  if (file.empty()) return Describe(errno);
  struct stat st {};
  if (StatPath(file, &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Describe(EISDIR);
    if (const int refusal = WriteRefusal(file, st)) return Describe(refusal);
    if (!S_ISREG(st.st_mode)) return "";
  } else if (errno != ENOENT) {
    return Describe(errno);
  }
  // A new file, or the replacement of one, is made in the folder.
  const std::string folder = PathText(PathOf(file).parent_path());
  if (StatPath(folder.empty() ? "." : folder, &st) != 0) return Describe(errno);
  if (!S_ISDIR(st.st_mode)) return Describe(ENOTDIR);
  if (const int refusal = FolderRefusal(folder)) return Describe(refusal);
  return "";
}

// ---- outputs that would destroy what they land on ----

// A file as the collision checks see it: its device and inode when it exists
// (links and hard links found out), else the path it would be made at.
struct Identity {
  bool exists = false, regular = false;
  dev_t dev = 0;
  ino_t ino = 0;
  std::string path;
};

Identity IdentityOf(const std::string& path) {
  Identity id;
  struct stat st {};
  if (StatPath(path, &st) == 0)
    id.exists = true, id.regular = S_ISREG(st.st_mode), id.dev = st.st_dev, id.ino = st.st_ino;
  std::error_code ec;
  id.path = PathText(std::filesystem::weakly_canonical(PathOf(path), ec));
  if (ec) id.path = path;
  return id;
}

bool Same(const Identity& a, const Identity& b) {
  if (a.exists != b.exists) return false;
  // A file system without inode numbers (Windows' FAT and NTFS as the C
  // runtime sees them) tells files apart by their paths.
  return a.exists && (a.ino != 0 || b.ino != 0) ? a.dev == b.dev && a.ino == b.ino : a.path == b.path;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// One output of the run as the checks name it.
struct Named {
  std::string shown;  // "--hash-log h.txt", "b.png, a shot of the input script"
  Identity id;
  std::string landing;  // the file it writes
  bool shot = false;
};

// The first collision among `outputs`, the input script and the data files, or "".
std::string Collision(const std::vector<Named>& outputs, const std::string& input, const std::string& dataDir) {
  for (size_t i = 0; i < outputs.size(); ++i) {
    const Named& a = outputs[i];
    // FIFOs and devices are shared as the player asks; a later shot of one
    // name replaces an earlier one, as a camera would.
    if (a.id.exists && !a.id.regular) continue;
    for (size_t j = 0; j < i; ++j) {
      const Named& b = outputs[j];
      if (Same(a.id, b.id) && !(a.shot && b.shot)) return b.shown + " and " + a.shown + " are the same file";
    }
    if (!input.empty() && Same(a.id, IdentityOf(Resolve(input)))) return a.shown + " would write over the input script";
    const Identity folder = IdentityOf(PathText(PathOf(a.landing).parent_path()));
    const Identity data = IdentityOf(Resolve(dataDir));
    // Each file in every language the data set may hold it in (alku2.en.pcx).
    for (const char* base : kDataFiles)
      for (uint8_t language = 0; language < std::size(kLanguageNames); ++language) {
        const std::string name = LanguageVersionName(base, language);
        const std::optional<std::filesystem::path> found = FindIgnoringCase(PathOf(Resolve(dataDir)), name);
        const bool onIt = (found && Same(a.id, IdentityOf(PathText(*found)))) ||
                          (Same(folder, data) && EqualIgnoringCase(PathText(PathOf(a.landing).filename()), name));
        if (onIt) return a.shown + " would write over " + name + ", a file of the game's data";
      }
  }
  return "";
}

// ---- opening, starting and closing ----

// Makes `out`'s file for `name` (nothing when no name): the replacement beside
// a file to be replaced now, a FIFO or a device only when `inPlace`. The
// message of a failure, or "".
std::string Open(Output& out, const std::string& name, bool inPlace) {
  if (name.empty() || out.fd >= 0 || !out.replacement.temporary.empty()) return "";
  const std::string path = Resolve(name);
  if (WrittenInPlace(path) != inPlace) return "";
  auto refused = [&](int error) {
    return std::string("can't write ") + out.option + " " + name + ": " + Describe(error);
  };
  if (inPlace) {
    // Not under the lock: opening a FIFO waits for its reader.
    const int fd = OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return refused(errno);
    std::lock_guard<std::timed_mutex> lock(files);
    out.name = name, out.path = path, out.fd = fd, out.inPlace = true;
    return "";
  }
  const std::string file = FinalTarget(path);
  if (file.empty()) return refused(errno);
  struct stat st {};
  const bool exists = StatPath(file, &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return refused(EISDIR);
  if (exists)
    if (const int refusal = WriteRefusal(file, st)) return refused(refusal);
  std::lock_guard<std::timed_mutex> lock(files);
  if (const int error = CreateReplacement(file, exists ? &st : nullptr, out.replacement, nullptr))
    return refused(error);
  out.name = name, out.path = out.replacement.temporary, out.fd = out.replacement.fd, out.inPlace = false;
  out.replacement.fd = -1;  // the output's own from now on
  return "";
}

// Every output's file made, the replacements first (quick, under the lock for
// Abandon), then the FIFOs and devices (whose opening may wait).
std::string OpenAll(const Config& config) {
  for (bool inPlace : {false, true}) {
    for (Output* out : {&hashLog, &record})
      if (std::string why = Open(*out, out == &hashLog ? config.hashLog : config.record, inPlace); !why.empty())
        return why;
#ifdef QUORVANE_HAVE_VIDEO
    // The video's container is opened by FFmpeg at the start: here only its
    // replacement is made. A FIFO is left to FFmpeg, as a reader takes a
    // closed writer for the end.
    if (config.video.empty() || !videoOut.path.empty()) continue;
    if (inPlace) {
      std::lock_guard<std::timed_mutex> lock(files);
      videoOut.name = config.video, videoOut.path = Resolve(config.video), videoOut.inPlace = true;
    } else if (std::string why = Open(videoOut, config.video, false); !why.empty()) {
      return why;
    } else if (videoOut.fd >= 0) {
      std::lock_guard<std::timed_mutex> lock(files);
      ::close(videoOut.fd);
      videoOut.fd = -1;
    }
#endif
  }
  return "";
}

// The run has started: each replacement goes over the player's file (the
// video's once it is finished).
void Commit() {
  started = true;
  for (Output* out : {&hashLog, &record}) {
    std::unique_lock<std::timed_mutex> lock(files);
    if (out->replacement.temporary.empty()) continue;
    if (const int error = CommitReplacement(out->replacement); error != 0) {
      // The old file stays; the new one is given up.
      DiscardReplacement(out->replacement);
      if (out->fd >= 0) ::close(out->fd);
      out->fd = -1;
      lock.unlock();
      OutputFailed(std::string(out->what) + " " + out->name, error);
    }
  }
}

// Writes `text` (whole lines) to `out` with one write, so that an end at any
// moment leaves its file at a line boundary. A failure is reported and the
// output given up.
void Write(Output& out, std::string_view text) {
  if (out.fd < 0) return;
  int error = 0;
  size_t done = 0;
  writing = &out;
  while (done < text.size()) {
    const ssize_t n = ::write(out.fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  writing = nullptr;
  if (error == 0) return;
  // A file size limit or a full disk takes part of the lines before it fails
  // the rest: the part goes again, so that the file ends at a line boundary.
  // (A pipe or a device can't be cut back; ftruncate refuses them.)
  if (const off_t at = done > 0 ? ::lseek(out.fd, 0, SEEK_CUR) : -1; at >= static_cast<off_t>(done)) {
    [[maybe_unused]] const int cut = ::ftruncate(out.fd, at - static_cast<off_t>(done));
  }
  {
    std::lock_guard<std::timed_mutex> lock(files);
    ::close(out.fd);
    out.fd = -1;
  }
  OutputFailed(std::string(out.what) + " " + out.name, error);
}

bool Close(Output& out) {
  std::lock_guard<std::timed_mutex> lock(files);
  DiscardReplacement(out.replacement);  // the run never started: the player's file stays
  if (out.fd < 0) return true;
  const int fd = out.fd;
  out.fd = -1;
  if (::close(fd) == 0) return true;
  const int error = errno;
  OutputFailed(std::string(out.what) + " " + out.name, error);
  return false;
}

// Lines are short: a tick, a hash, a key's name.
template <typename... Args>
std::string Line(const char* format, Args... args) {
  char line[128];
  const int n = std::snprintf(line, sizeof line, format, args...);
  return std::string(line, n > 0 ? static_cast<size_t>(n) : 0);
}

// Why a write of `out` that never returned was given up.
const char* HeldUp(const Output& out) { return out.inPlace ? "its reader took no more" : "its writes never ended"; }

// Said with one write, from any thread: an output given up at an end without
// unwinding.
void GaveUp(const Output& out, const char* why) {
  const std::string message = std::string("quorvane: gave up on ") + out.what + " " + out.name + ": " + why + "\n";
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, message.data(), message.size());
}

#ifdef QUORVANE_HAVE_VIDEO
video::Settings VideoSettings(const Config& config) {
  return video::Settings{config.video, config.videoScale, config.videoWidth, config.videoHeight};
}

// The video is finished (whole, or as far as a failed write let it): it goes
// over the player's file once the run has started, and is removed otherwise.
// Under `files`; the errno of a rename that failed, or 0.
int CommitVideo() {
  if (videoOut.replacement.temporary.empty()) return 0;
  if (!started) {
    DiscardReplacement(videoOut.replacement);
    return 0;
  }
  const int error = CommitReplacement(videoOut.replacement);
  if (error != 0) DiscardReplacement(videoOut.replacement);  // the old file stays
  return error;
}

void VideoFailed(int error) {
  videoFailureTold = true;
  OutputFailed("the video " + videoOut.name, error);
}

// Closes the video and puts it in place; false when a write or the rename failed.
bool CloseVideo() {
  int error = 0;
  const bool closed = video::Close(error);
  if (!closed) VideoFailed(error);
  std::unique_lock<std::timed_mutex> lock(files);
  if (const int renamed = CommitVideo(); renamed != 0) {
    lock.unlock();
    VideoFailed(renamed);
    return false;
  }
  return closed;
}
#endif

}  // namespace

std::string NoVideos() {
#ifdef QUORVANE_HAVE_VIDEO
  return "";
#else
  return "this build makes no videos (it was built without FFmpeg's libavformat and libavcodec)";
#endif
}

std::string CheckOutputs(const Config& config, const std::string& input) {
  startDir = config.startDir;
  std::vector<Named> outputs;
  auto add = [&](std::string shown, const std::string& file, bool shot) {
    const std::string landing = Landing(Resolve(file));
    outputs.push_back(Named{std::move(shown), IdentityOf(landing), landing, shot});
  };
  for (const ShotAt& s : config.shots) {
    if (std::string why = WhyNotWritable(Resolve(s.file)); !why.empty())
      return "can't write --shot-at " + s.file + ": " + why;
    add("--shot-at " + s.file, s.file, true);
  }
  for (const ScriptAction& a : config.script.actions)
    if (a.kind == ScriptAction::Shot) {
      const std::string& file = config.script.shotFiles[a.shot];
      if (std::string why = WhyNotWritable(Resolve(file)); !why.empty())
        return "can't write " + Escaped(file) + ", a shot of the input script: " + why;
      add(Escaped(file) + ", a shot of the input script", file, true);
    }
  if (!config.video.empty()) {
#ifdef QUORVANE_HAVE_VIDEO
    std::string why = WhyNotWritable(Resolve(config.video));
    if (why.empty()) why = video::Check(VideoSettings(config));
    if (!why.empty()) return "can't write --video " + config.video + ": " + why;
    add("--video " + config.video, config.video, false);
#else
    return "can't write --video " + config.video + ": " + NoVideos();
#endif
  }
  for (const auto& [option, file] : {std::pair{"--hash-log", config.hashLog}, std::pair{"--record", config.record}}) {
    if (file.empty()) continue;
    if (std::string why = WhyNotWritable(Resolve(file)); !why.empty())
      return std::string("can't write ") + option + " " + file + ": " + why;
    add(std::string(option) + " " + file, file, false);
  }
  if (std::string why = Collision(outputs, input, config.dataDir); !why.empty()) return why;
  std::string why = OpenAll(config);
  if (!why.empty()) Discard();
  return why;
}

namespace {

// The recording's first lines: its clock and, when it isn't the original
// Finnish, the language (the replay must draw the same menus).
void WriteHead(TimeOfDay t, uint8_t language) {
  std::string lines = Line("clock %02u:%02u:%02u.%02u\n", t.hours, t.minutes, t.seconds, t.hundredths);
  if (language != 0) lines += "language " + std::string(LanguageName(language)) + "\n";
  Write(record, lines);
}

// A regular file's output back to nothing, for the timeline to be written
// again; a pipe or device goes on from where it is (ftruncate refuses what is
// not a regular file). No fstat first: the browser's file system fails it on
// an output renamed into place, as every replaced one is.
void Empty(Output& out) {
  if (out.fd < 0 || ::ftruncate(out.fd, 0) != 0) return;
  ::lseek(out.fd, 0, SEEK_SET);
}

}  // namespace

void Rewind(TimeOfDay clock, uint8_t language) {
  Empty(hashLog);
  Empty(record);
  if (record.fd >= 0) WriteHead(clock, language);
  recordTick = 0;
#ifdef QUORVANE_HAVE_VIDEO
  // The video ends at the load, finished so that it plays: encoding the replay
  // again would hold a live load up for as long as the encoder takes.
  CloseVideo();
#endif
}

std::optional<OutputsMark> Mark() {
  OutputsMark mark;
  for (auto [out, bytes] : {std::pair{&hashLog, &mark.hashLogBytes}, std::pair{&record, &mark.recordBytes}}) {
    if (out->fd < 0) continue;
    if (out->inPlace || (*bytes = ::lseek(out->fd, 0, SEEK_CUR)) < 0) return std::nullopt;
  }
  mark.recordTick = recordTick;
  return mark;
}

void RewindTo(const OutputsMark& mark) {
  for (auto [out, bytes] : {std::pair{&hashLog, mark.hashLogBytes}, std::pair{&record, mark.recordBytes}})
    if (out->fd >= 0 && bytes >= 0 && ::ftruncate(out->fd, bytes) == 0) ::lseek(out->fd, bytes, SEEK_SET);
  recordTick = mark.recordTick;
#ifdef QUORVANE_HAVE_VIDEO
  CloseVideo();
#endif
}

void Begin(const Config& config) {
  startDir = config.startDir;
  shots = config.shots;
  failed = false;
  started = false;
#ifdef QUORVANE_HAVE_VIDEO
  videoFailureTold = false;
#endif
  if (std::string why = OpenAll(config); !why.empty()) {
    std::fprintf(stderr, "quorvane: %s\n", why.c_str());
    failed = true;
  }
  if (record.fd >= 0) WriteHead(GetTimeOfDay(), config.language.value_or(0));
  recordTick = 0;
#ifdef QUORVANE_HAVE_VIDEO
  if (!videoOut.path.empty()) {
    videoLive = CurrentBackend() && CurrentBackend()->Live();
    if (std::string why = video::Open(VideoSettings(config), videoOut.path); !why.empty()) {
      std::fprintf(stderr, "quorvane: can't write --video %s: %s\n", config.video.c_str(), why.c_str());
      failed = true;
      std::lock_guard<std::timed_mutex> lock(files);
      DiscardReplacement(videoOut.replacement);
      videoOut.path.clear();
    }
  }
#endif
}

void OnRefresh(uint64_t tick) {
  if (!started) Commit();
  if (hashLog.fd >= 0)
    Write(hashLog, Line("%llu %016llx\n", static_cast<unsigned long long>(tick),
                        static_cast<unsigned long long>(PictureHash())));
  for (const ShotAt& s : shots)
    if (s.tick == tick) Shot(s.file);
#ifdef QUORVANE_HAVE_VIDEO
  // After a failed write the video is finished as far as it got.
  if (int error = 0; !video::Frame(tick, videoLive, error)) {
    VideoFailed(error);
    CloseVideo();
  }
#endif
}

void OnKey(KeyCode key, bool down, int character, bool repeat) {
  if (record.fd < 0) return;
  std::string_view name = KeyName(key);
  if (name.empty()) return;
  uint64_t tick = Tick();
  std::string lines;
  if (tick > recordTick) lines = Line("wait %llu\n", static_cast<unsigned long long>(tick - recordTick));
  recordTick = tick;
  // A typematic repeat keeps its mark: replayed as a fresh down it would toggle
  // CapsLock or NumLock where the live run did not.
  const char* edge = !down ? "up" : repeat ? "repeat" : "down";
  lines.append(edge).append(" ").append(name);
  lines += character >= 0 ? Line(" %d\n", character) : "\n";
  // Written at once: the recording is whole up to the last key whatever ends the run.
  Write(record, lines);
}

void Shot(const std::string& file) {
  int error = 0;
  if (!WriteScreenshot(Resolve(file), &error)) OutputFailed(Escaped(file), error);
}

void OutputFailed(const std::string& what, int error) {
  failed = true;
  if (error != 0)
    std::fprintf(stderr, "quorvane: can't write %s: %s\n", what.c_str(), Describe(error).c_str());
  else
    std::fprintf(stderr, "quorvane: can't write %s\n", what.c_str());
}

bool End(const std::optional<ScriptEnd>& end) {
  // The session's end, so that a replay stops where it stopped and as it did.
  if (end && record.fd >= 0) {
    std::string lines;
    if (end->tick > recordTick) lines = Line("wait %llu\n", static_cast<unsigned long long>(end->tick - recordTick));
    lines += Line("end %llu ", static_cast<unsigned long long>(end->tick));
    lines.append(EndingName(end->how));
    if (end->machine) lines += Line(" %016llx", static_cast<unsigned long long>(*end->machine));
    lines += "\n";
    Write(record, lines);
  }
  const bool hashesClosed = Close(hashLog);
  const bool recordClosed = Close(record);
  bool videoClosed = true;
#ifdef QUORVANE_HAVE_VIDEO
  videoClosed = CloseVideo();
  Close(videoOut);
  videoOut.path.clear();
#endif
  return hashesClosed && recordClosed && videoClosed && !failed;
}

void Discard() {
#ifdef QUORVANE_HAVE_VIDEO
  int ignored = 0;
  video::Close(ignored);
#endif
  for (Output* out : {&hashLog, &record, &videoOut}) {
    std::lock_guard<std::timed_mutex> lock(files);
    DiscardReplacement(out->replacement);
    if (out->fd >= 0) ::close(out->fd);
    out->fd = -1;
    out->path.clear();
  }
}

bool AwaitVideo() {
#ifdef QUORVANE_HAVE_VIDEO
  int error = 0;
  const video::Settled settled = video::Settle(error);
  return settled == video::Settled::Finished || settled == video::Settled::Failed;
#else
  return false;
#endif
}

bool Abandon() {
  bool gaveUp = false;
  if (const Output* out = writing.load()) {
    // Its last line is whole or not there: each is one write.
    GaveUp(*out, HeldUp(*out));
    gaveUp = true;
  }
#ifdef QUORVANE_HAVE_VIDEO
  // Waited for before the files are held: the run's thread may be closing them.
  int error = 0;
  const video::Settled settled = video::Settle(error);
#endif
  std::unique_lock<std::timed_mutex> lock(files, kFilesWait);
#ifdef QUORVANE_HAVE_VIDEO
  // Finished, it goes in place as at an orderly end; a video that can't be
  // finished doesn't play, and leaves the player's file as it was.
  switch (settled) {
    case video::Settled::None: break;
    case video::Settled::Failed:
      if (!videoFailureTold)
        std::fprintf(stderr, "quorvane: can't write the video %s: %s\n", videoOut.name.c_str(),
                     error ? Describe(error).c_str() : "its writes failed");
      gaveUp = true;
      [[fallthrough]];
    case video::Settled::Finished:
      if (lock.owns_lock() && (error = CommitVideo()) != 0) {
        std::fprintf(stderr, "quorvane: can't write the video %s: %s\n", videoOut.name.c_str(),
                     Describe(error).c_str());
        gaveUp = true;
      }
      break;
    case video::Settled::Stalled:
      GaveUp(videoOut, HeldUp(videoOut));
      gaveUp = true;
      break;
    case video::Settled::Overran:
      GaveUp(videoOut, ("its encoder had not finished in " + std::to_string(video::kFinishMs / 1000) + " s").c_str());
      gaveUp = true;
      break;
  }
#endif
  // A run that never started leaves the player's files as they were.
  if (lock.owns_lock())
    for (Output* out : {&hashLog, &record, &videoOut})
      if (!out->replacement.temporary.empty()) RemoveFile(out->replacement.temporary);
  return gaveUp;
}

}  // namespace platform::session
