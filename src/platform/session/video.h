// video.h — the session's picture as a video file, one frame per refresh, timed
// at the mode's own 70.086 Hz (a refresh is 800 x 449 dots of 25.175 MHz).
//
// Usage (session.cpp): Check(settings) before the machine starts ("" when the
// file can be written with an encoder this build has); Open at the start of
// the run; Frame(tick, live) at the start of every refresh; Close at the end;
// Abandon for an end without unwinding. The container follows the file's
// extension: .mkv lossless H.264 in RGB (FFV1 where the encoder lacks it) at
// a whole multiple of the 320x200 picture, .mp4 H.264 and .webm VP9 in
// 4:2:0 at 1280x960 through the window's 4:3 picture. Frames are drawn and
// encoded on a worker thread: a headless run waits for it when it falls
// behind, a live one never does (a refresh then repeats the last frame).
// The only code that includes FFmpeg's headers.
#pragma once

#include <cstdint>
#include <string>

namespace host::video {

struct Settings {
  std::string file;
  int scale = 0;              // --video-scale N: N x (320 x 200), square pixels shown at 4:3
  int width = 0, height = 0;  // --video-size WxH: the 4:3 picture in that frame
};

// Why `settings` can't make a video (an extension or a size it can't do, an
// encoder this build lacks), or "". Whether the file can be written is the caller's.
std::string Check(const Settings& settings);
// Creates the file and starts the worker; the message of a failure, or "".
std::string Open(const Settings& settings, const std::string& path);
bool IsOpen();
// A refresh has begun: its picture becomes the next frame. After a write has
// failed it answers false once with the error in `error` (0: not known), and
// the video is given up.
bool Frame(uint64_t tick, bool live, int& error);
// Encodes what is queued, closes the container. False when a write failed.
bool Close(int& error);
// From any thread: finishes the container unless the encoder is mid-call.
void Abandon();

}  // namespace host::video
