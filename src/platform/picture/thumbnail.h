// thumbnail.h — a slot's picture: a small copy of what the screen showed when
// the state was saved, with a line saying what the state holds, kept in a PNG
// beside the slot (state-0003.png beside state-0003.txt).
//
// Usage: at a save the run keeps EncodeSlotPicture(MakeThumbnail(GetMachine()),
// holds) in SlotPictureFile(slot) (session/slot_picture.h); the menu's list
// reads each one back with ReadSlotPicture. The file is only ever an extra: a slot without one, or
// with one that is damaged, foreign or too large, loads as it always did and
// is listed without a picture. Reading takes at most kMaxSlotPictureBytes and
// only from a regular file, so that a hostile file costs nothing to speak of.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/machine.h"

namespace platform {
using namespace ::host;

// Half the game's 320 x 200 each way: every pixel the mean of four.
inline constexpr int kThumbnailWidth = 160, kThumbnailHeight = 100;
inline constexpr size_t kMaxSlotPictureBytes = size_t{256} << 10;

struct Thumbnail {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3 bytes, rows top down
};

// What a state holds, as the program showed and held it when it was saved.
struct SlotHolds {
  std::string screen;  // title, menu, options, code, intro, play, end, results, credits, start; "" unknown
  int level = 0;       // the level of an intro or of play; 0 none
  int64_t score = -1;  // as the band shows it; -1 unknown
  int language = -1;   // 0 fi, 1 en; -1 unknown
  // "screen=play level=3 score=1230 language=en", the fields known only.
  std::string Line() const;
  // The same line read back; unknown words and values are left out.
  static SlotHolds Parse(std::string_view line);
  bool operator==(const SlotHolds&) const = default;
};

// The machine's picture (mode 19 through the DAC, or the text screen as a VGA
// shows it) scaled down to kThumbnailWidth x kThumbnailHeight.
Thumbnail MakeThumbnail(const Machine& machine);

// The PNG: 8-bit RGB, with `holds` in a tEXt chunk named "Quorvane".
std::vector<uint8_t> EncodeSlotPicture(const Thumbnail& picture, const SlotHolds& holds);
// The file beside `slot` (state-0003.txt -> state-0003.png).
std::string SlotPictureFile(const std::string& slot);

struct SlotPicture {
  std::shared_ptr<const Thumbnail> picture;  // nullptr: none that could be read
  SlotHolds holds;
};
// What EncodeSlotPicture wrote, or nothing: any other PNG, one cut short or
// with a wrong checksum, gives no picture; its line is still read when its
// chunk is whole.
SlotPicture DecodeSlotPicture(std::string_view bytes);
SlotPicture ReadSlotPicture(const std::string& file);

}  // namespace platform
