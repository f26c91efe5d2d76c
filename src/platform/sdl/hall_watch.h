// hall_watch.h — the hall of fame's Watch and Export (live/hall_menu.h):
// a record's recording played in a window of its own by a second run of this
// program (`quorvane --watch FILE`: the real pace, the player's keys kept from
// the game, an end at the recording's end or at Esc), while the first window
// holds in its menu; and a record's file copied to where the screenshots go.
//
// Usage: the window starts a watch with watch.Start(file) and looks at it with
// Poll() at its refreshes and waits; each answers the notice to show ("" for
// none). One watch at a time; closing the first window ends the one under way.
//   std::filesystem::path copy; std::string notice = ExportRecordFile(file, &copy);
#pragma once

#include <filesystem>
#include <string>

namespace platform::sdl {

class RecordWatch {
 public:
  RecordWatch() = default;
  RecordWatch(const RecordWatch&) = delete;
  RecordWatch& operator=(const RecordWatch&) = delete;
  ~RecordWatch();

  std::string Start(const std::filesystem::path& record);
  std::string Poll();
  bool Running() const { return pid_ > 0; }

 private:
  long pid_ = 0;
};

// Copies `record` into `folder` (ScreenshotDirectory() by default) under its
// own name, or its name with -2, -3... when that is taken: never over another
// file, never half a file. The notice, with the copy's whole path; `copy` is
// set when it was made.
std::string ExportRecordFile(const std::filesystem::path& record, std::filesystem::path* copy,
                             const std::filesystem::path& folder = {});

}  // namespace platform::sdl
