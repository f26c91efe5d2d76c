// video.h — the session's picture as a video file, one frame per refresh, timed
// at the mode's own 70.086 Hz (a refresh is 800 x 449 dots of 25.175 MHz).
//
// Usage (session.cpp): Check(settings) before the machine starts ("" when the
// file can be written with an encoder this build has); Open at the start of
// the run; Frame(tick, live) at the start of every refresh; Close at the end;
// Settle from another thread for an end without unwinding (a stop signal the
// run is slow to reach, a lost display): the worker finishes the file with
// every frame it was given, waited for while it gets on. The container follows the file's
// extension: .mkv lossless H.264 in RGB (FFV1 where the encoder lacks it) at
// a whole multiple of the 320x200 picture, .mp4 H.264 and .webm VP9 in
// 4:2:0 at 1280x960 through the window's 4:3 picture. Frames are drawn and
// encoded on a worker thread: a headless run waits for it when it falls
// behind, a live one never does (a refresh then repeats the last frame).
//
// FFmpeg's libraries cost every start a hundred shared libraries, so the
// encoder is a module of its own (quorvane-video.so, video.cpp: the only code
// that includes FFmpeg's headers, with its own copy of the frame renderer).
// The functions below are the program's side (video_module.cpp): Check loads
// the module, from beside the executable or from the install tree's
// lib/quorvane/, and the others hand on to it. The module's side is the
// table of VideoModule, the one symbol it exports; it needs nothing of the
// executable, as each frame brings the machine it shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/machine.h"

namespace platform::video {
using namespace ::host;

struct Settings {
  std::string file;
  int scale = 0;              // --video-scale N: N x (320 x 200), square pixels shown at 4:3
  int width = 0, height = 0;  // --video-size WxH: the 4:3 picture in that frame
};

// Why `settings` can't make a video (no module this build can load, an
// extension or a size it can't do, an encoder this build lacks), or "".
// Whether the file can be written is the caller's.
std::string Check(const Settings& settings);
// Creates the file and starts the worker; the message of a failure, or "".
std::string Open(const Settings& settings, const std::string& path);
// A refresh has begun: its picture becomes the next frame. After a write has
// failed it answers false once with the error in `error` (0: not known), and
// the video is given up.
bool Frame(uint64_t tick, bool live, int& error);
// Encodes what is queued, closes the container. False when a write failed.
bool Close(int& error);
// A stop's wait for the encoder: given up when it writes nothing and encodes
// nothing for kStallMs (a reader that stopped reading, a stalled disk), or
// when its drain has not ended in kFinishMs (far more than the queue and the
// encoder's own delay take: a 1280x960 .mp4 drains in well under a second).
inline constexpr int kStallMs = 2000;
inline constexpr int kFinishMs = 30000;

enum class Settled {
  None,      // the run makes no video
  Finished,  // the file is whole up to the last frame given (or was closed whole)
  Failed,    // finished as far as a failed write let it: the errno in `error` (0: not known)
  Stalled,   // nothing written or encoded for kStallMs
  Overran,   // still draining after kFinishMs
};
// From any thread, once the run is ending: has the worker finish the file
// with what is queued and waits for that, as above. The first answer stands
// for every later call.
Settled Settle(int& error);

}  // namespace platform::video

// The module's table, C-style so that nothing but these pointers crosses from
// one binary to the other. A message is "" or why, and lasts until the next call.
extern "C" {
struct QuorvaneVideoSettings {
  const char* file;
  int scale, width, height;
};
struct QuorvaneVideoModule {
  int version;         // kQuorvaneVideoModuleVersion: a module of another build is refused
  size_t machineSize;  // sizeof(host::Machine) as the module was built
  const char* (*check)(const QuorvaneVideoSettings* settings);
  const char* (*open)(const QuorvaneVideoSettings* settings, const char* path);
  // 0 once after a failed write, its errno (0: not known) in *error; else 1.
  int (*frame)(const host::Machine* machine, uint64_t tick, int live, int* error);
  int (*close)(int* error);  // 1, or 0 with the errno in *error
  // From any thread: the worker finishes the container with what is queued,
  // waited for while it encodes or writes within stallMs, limitMs in all.
  // A kQuorvaneVideo* answer; *error is a failed write's errno.
  int (*settle)(int stallMs, int limitMs, int* error);
};
// The module's one export: its table, for the program to look up by name.
const QuorvaneVideoModule* quorvane_video_module(void);
}
inline constexpr int kQuorvaneVideoModuleVersion = 2;
inline constexpr int kQuorvaneVideoFinished = 1, kQuorvaneVideoFailed = -1, kQuorvaneVideoStalled = 0,
                     kQuorvaneVideoOverran = 2;
inline constexpr const char* kQuorvaneVideoModuleEntry = "quorvane_video_module";
