// session_video.h — the menu's "Video of this session": the session's key
// events so far replayed by a second run of this program, headless, into a
// video beside the screenshots (quorvane-video-NNNN.mkv), while the game goes on.
//
// Usage: the window starts one with Start(CurrentState()) and looks at it
// with Poll() at its refreshes; each answers the notice to show ("" for
// none). The events go to the run through a file that is unlinked as soon
// as it is made (the run reads it by its descriptor), so nothing is left
// beside the video. A build that makes no videos, or Windows, refuses at
// once with the reason. One video at a time; closing the window stops the
// one under way, which then ends its file with the frames it has.
#pragma once

#include <filesystem>
#include <string>

namespace platform::sdl {

class SessionVideo {
 public:
  SessionVideo() = default;
  SessionVideo(const SessionVideo&) = delete;
  SessionVideo& operator=(const SessionVideo&) = delete;
  ~SessionVideo();

  // `state`: the session as a save state (platform::CurrentState).
  std::string Start(const std::string& state);
  // "" while it runs or when none does; the notice once it has ended.
  std::string Poll();
  bool Running() const { return pid_ > 0; }
  const std::filesystem::path& File() const { return file_; }

 private:
  long pid_ = 0;
  std::filesystem::path file_;
};

// The session's events so far as a recording that ends where the state does,
// as a stop from outside would end it: the state's header left out, its end
// line an `end` line.
std::string RecordingOfState(const std::string& state);

}  // namespace platform::sdl
