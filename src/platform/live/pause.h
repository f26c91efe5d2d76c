// pause.h — the frontend's pause: the whole machine held still.
//
// Usage: a live backend keeps one PauseState. The Pause key (or a pad's Start)
// calls Toggle(); losing and regaining the window's focus, or a browser tab
// being hidden, calls Hold(kFocus / kHidden, on). While Paused() the backend
// lets no logical time pass and delivers no key event to the program; it still
// presents, handles its own hotkeys and closes. The picture it shows while
// paused goes through DrawPauseSign (picture/overlay.h), on the backend's own
// output pixels only: display memory, the DAC, shots, hash logs and recordings
// never see it.
#pragma once

#include <cstdint>

namespace platform {

class PauseState {
 public:
  enum Reason : uint8_t {
    kKey = 1,     // the player asked (Pause key, a pad's Start)
    kFocus = 2,   // the window lost the focus or was minimised
    kHidden = 4,  // the page is not visible (a browser tab in the background)
    kMenu = 8,    // the window's menu is open
  };

  bool Paused() const { return reasons_ != 0; }
  // The player's toggle: ends every pause, or starts one (the menu is the
  // core's to close: it never calls this while the menu is open).
  void Toggle() { reasons_ = Paused() ? 0 : kKey; }
  void Hold(Reason reason, bool on) { reasons_ = on ? (reasons_ | reason) : (reasons_ & ~reason); }
  uint8_t Reasons() const { return reasons_; }

 private:
  uint8_t reasons_ = 0;
};

}  // namespace platform
