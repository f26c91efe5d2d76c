// overlay.h — what a live backend draws over the picture on its own output
// pixels: the pause sign, the notice line and the window's menu. Display
// memory, the DAC, shots, hash logs and recordings never see them.
//
// Usage: the frame renderer (frame.h) draws them into its output: DrawPauseSign
// while paused, DrawOverlayLine for a notice, DrawMenuPanel for the MenuPicture
// the menu (live/menu.h) gives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/picture/thumbnail.h"

namespace platform {
using namespace ::host;

// What the panel shows. A row of `rowLines` lines has them apart at '\n';
// `pictures`, when not empty, has one for each row (nullptr: none), drawn at
// the row's left as high as its lines.
struct MenuPicture {
  std::string title;
  std::vector<std::string> rows;
  int selected = -1;
  std::string footer;
  int rowLines = 1;
  std::vector<std::shared_ptr<const Thumbnail>> pictures;
  bool operator==(const MenuPicture&) const = default;
};

// Dims `width` x `height` 32-bit pixels (rows `pitch` pixels apart, 8 bits a
// channel in any order) to half brightness, keeping the bits of `opaque` set
// (the alpha channel), and writes "PAUSED" in white over the middle in the ROM's
// 8x8 font, scaled by whole steps to about a tenth of the height.
void DrawPauseSign(uint32_t* pixels, int width, int height, int pitch, uint32_t opaque);

// The frontend's notice ("State 3 saved"): a dimmed band across the bottom of the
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

// A short line in the picture's top right corner, under the game's score band
// (the split timer, "L3 12.4 / 39.8"): white on a dimmed box, in the ROM's 8x8
// font at the notice's scale.
// Returns the box as a rectangle of the `width` x `height` pixels (nothing
// for no text); CornerBoxOf gives it without drawing.
struct CornerBox {
  int x = 0, y = 0, w = 0, h = 0;
};
CornerBox DrawCornerText(uint32_t* pixels, int width, int height, int pitch, uint32_t opaque, std::string_view text);
CornerBox CornerBoxOf(int width, int height, std::string_view text);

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

}  // namespace platform
