// stop_message.h — whether a program stop's text deserves a message box.
//
// Usage: StopMessageWanted({code, message, mode, ticksShown, closedByPlayer})
// answers for a stop of a program launched from the desktop (the backend checks
// that there is no terminal). A failure (a missing data file, a run-time error:
// any code but 0) always shows its text; an orderly stop only when its text was
// on the text screen for less than half a second (the credits stand for a second
// and need no box); never when the player closed the window or nothing was
// written. StopMessageText gives the box's text: the stop's own, and for a
// missing data file the folder that was searched, which the game's own line
// ("Can't find menu.pcx") doesn't name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::sdl {

struct StopState {
  int code = 0;
  std::string_view message;  // the text written since the screen was last cleared
  uint8_t mode = 3;          // the video mode at the stop
  uint64_t ticksShown = 0;   // refreshes since the text screen last changed
  bool closedByPlayer = false;
};

inline constexpr uint64_t kReadableTicks = 35;  // half a second of refreshes

inline bool StopMessageWanted(const StopState& s) {
  if (s.closedByPlayer || s.mode != 3 || s.message.find_first_not_of(" \n") == std::string_view::npos) return false;
  return s.code != 0 || s.ticksShown < kReadableTicks;
}

inline constexpr int kMissingDataFileCode = 66;  // host::kExitNoInput

inline std::string StopMessageText(int code, std::string_view message, std::string_view dataDirectory) {
  std::string text(message.substr(0, message.find_last_not_of(" \n") + 1));
  if (code == kMissingDataFileCode)
    text += "\n\nThe game's files were looked for in " + std::string(dataDirectory) +
            ". Start the game with --data-dir pointing at the folder that holds them.";
  return text;
}

}  // namespace platform::sdl
