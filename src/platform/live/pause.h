// pause.h — the host's pause: the whole machine held still, and the sign that
// says so over the picture.
//
// Usage: a live backend keeps one PauseState. The Pause key (or a pad's Start)
// calls Toggle(); losing and regaining the window's focus, or a browser tab
// being hidden, calls Hold(kFocus / kHidden, on). While Paused() the backend
// lets no logical time pass and delivers no key event to the program; it still
// presents, handles its own hotkeys and closes. The picture it shows while
// paused goes through DrawPauseSign, on the backend's own output pixels only:
// display memory, the DAC, shots, hash logs and recordings never see it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/live/menu.h"

namespace host {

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

// Dims `width` x `height` 32-bit pixels (rows `pitch` pixels apart, 8 bits a
// channel in any order) to half brightness, keeping the bits of `opaque` set
// (the alpha channel), and writes "PAUSED" in white over the middle in the ROM's
// 8x8 font, scaled by whole steps to about a tenth of the height.
void DrawPauseSign(uint32_t* pixels, int width, int height, int pitch, uint32_t opaque);

// The host's notice ("State 3 saved"): a dimmed band across the bottom of the
// picture with `text` in white in the ROM's 8x8 font, scaled by whole steps
// to the height. A notice too long for one line is wrapped at its blanks (a
// word longer than a line is broken), so that a reason is read whole at every
// size: the band grows a line at a time, up to the picture's height. Returns
// the band's rows as a rectangle of the `width` x `height` pixels. Like the
// sign, only the backend's output sees it.
struct OverlayBand {
  int y = 0, h = 0;
};
OverlayBand DrawOverlayLine(uint32_t* pixels, int width, int height, int pitch, uint32_t opaque, std::string_view text);
// The band DrawOverlayLine takes for `text`, without drawing it.
OverlayBand OverlayBandOf(int width, int height, std::string_view text);

// The window's menu over the whole picture: the picture dimmed to a quarter,
// the title, the rows with the chosen one on a grey bar, and the footer
// wrapped at the bottom, in the ROM's 8x8 font scaled by whole steps (at
// least 40 columns and 20 lines fit). A list longer than the panel shows the
// stretch around the chosen row. A row of several lines takes as many; its
// picture, when it has one, is drawn at its left as high as its lines, in
// the output's channels (`shifts`: red, green and blue's bit positions).
inline constexpr uint8_t kArgbShifts[3] = {16, 8, 0};
void DrawMenuPanel(uint32_t* pixels, int width, int height, int pitch, uint32_t opaque, const MenuPicture& menu,
                   const uint8_t shifts[3] = kArgbShifts);
// The row of `menu` drawn by DrawMenuPanel at (x, y) of the same width x
// height: the line of its bar, across the bar's width. -1 elsewhere.
int MenuRowAt(int width, int height, const MenuPicture& menu, int x, int y);

}  // namespace host
