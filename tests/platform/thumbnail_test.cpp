// A slot's picture: the thumbnail of what the screen showed, the PNG beside
// the slot with what the state holds, read back exactly, and a damaged,
// foreign, oversized or special file read as no picture without harm.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/machine.h"
#include "platform/picture/png.h"
#include "platform/picture/thumbnail.h"
#include "support/harness.h"

namespace platform {
using namespace ::host;
namespace {

// Mode 19 with colour 1 (pure red) on the left half, colour 2 (blue) on the
// right, and one 2x2 block of colours 3 and 4 (white and black) at the top left.
std::unique_ptr<Machine> HalvesMachine() {
  auto m = std::make_unique<Machine>();
  m->mode = 19;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) m->display[y * 320 + x] = x < 160 ? 1 : 2;
  m->display[0] = m->display[321] = 3;
  m->display[1] = m->display[320] = 4;
  m->dac[1][0] = 63;
  m->dac[2][2] = 63;
  m->dac[3][0] = m->dac[3][1] = m->dac[3][2] = 63;
  return m;
}

std::vector<uint8_t> Pixel(const Thumbnail& t, int x, int y) {
  const auto* p = t.rgb.data() + (static_cast<size_t>(y) * t.width + x) * 3;
  return {p[0], p[1], p[2]};
}

TEST(SlotPicture, TheThumbnailIsThePictureHalvedEachWay) {
  const Thumbnail t = MakeThumbnail(*HalvesMachine());
  ASSERT_EQ(t.width, kThumbnailWidth);
  ASSERT_EQ(t.height, kThumbnailHeight);
  ASSERT_EQ(t.rgb.size(), size_t{160} * 100 * 3);
  EXPECT_EQ(Pixel(t, 0, 0), (std::vector<uint8_t>{128, 128, 128})) << "two white and two black pixels, rounded";
  EXPECT_EQ(Pixel(t, 79, 99), (std::vector<uint8_t>{255, 0, 0}));
  EXPECT_EQ(Pixel(t, 80, 0), (std::vector<uint8_t>{0, 0, 255}));
  // The text screen, as a VGA shows it, shrinks to the same size.
  auto text = std::make_unique<Machine>();
  text->mode = 3;
  text->text[0][0] = {static_cast<uint8_t>(0xDB), 0x0F};  // a full block, white on black
  const Thumbnail t3 = MakeThumbnail(*text);
  EXPECT_EQ(t3.width, kThumbnailWidth);
  EXPECT_GT(Pixel(t3, 0, 0)[0], 200) << "the block's corner";
  EXPECT_EQ(Pixel(t3, 100, 50), (std::vector<uint8_t>{0, 0, 0}));
}

TEST(SlotPicture, WhatItHoldsReadsBackAndJunkIsLeftOut) {
  struct Case {
    std::string line;
    SlotHolds holds;
  };
  const std::vector<Case> cases = {
      {"screen=play level=3 score=1230 language=en", {"play", 3, 1230, 1}},
      {"screen=menu language=fi", {"menu", 0, -1, 0}},
      {"", {}},
      {"screen=PLAY level=0 level=-2 score=12x language=sv", {}},
      {"screen=a\x1b[2J level=300 score=999999999999", {}},
      {"screen=intro level=7 junk noequals =x score=", {"intro", 7, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SlotHolds::Parse(c.line), c.holds);
  }
  for (const Case& c : cases) EXPECT_EQ(SlotHolds::Parse(c.holds.Line()), c.holds) << c.holds.Line();
}

TEST(SlotPicture, TheFileReadsBackAndAnyOtherGivesNoPicture) {
  const Thumbnail t = MakeThumbnail(*HalvesMachine());
  const SlotHolds holds{"play", 2, 4560, 1};
  const std::vector<uint8_t> png = EncodeSlotPicture(t, holds);
  ASSERT_FALSE(png.empty());
  const std::string good(png.begin(), png.end());
  const SlotPicture back = DecodeSlotPicture(good);
  ASSERT_NE(back.picture, nullptr);
  EXPECT_EQ(back.picture->width, t.width);
  EXPECT_EQ(back.picture->height, t.height);
  EXPECT_TRUE(back.picture->rgb == t.rgb);
  EXPECT_EQ(back.holds, holds);
  EXPECT_EQ(SlotPictureFile("/s/state-0003.txt"), "/s/state-0003.png");

  const size_t text = good.find("tEXt"), idat = good.find("IDAT");
  ASSERT_LT(text, idat);
  auto flipped = [&](size_t at) {
    std::string s = good;
    s[at] = static_cast<char>(s[at] ^ 1);
    return s;
  };
  const std::vector<uint8_t> screenshot =
      EncodePng(PngKind::Indexed, 320, 200, HalvesMachine()->display, std::vector<uint8_t>(768));
  const std::vector<uint8_t> rgba = EncodePng(PngKind::Rgba, 4, 4, std::vector<uint8_t>(64).data());
  struct Case {
    std::string what;
    std::string bytes;
    bool holdsRead;  // the line's chunk is whole before the damage
  };
  const std::vector<Case> cases = {
      {"cut short in its rows", good.substr(0, idat + 100), true},
      {"without its end", good.substr(0, good.size() - 12), true},
      {"a byte of the rows changed", flipped(idat + 40), true},
      {"a byte of the line changed", flipped(text + 12), false},
      {"the signature changed", flipped(1), false},
      {"a screenshot", std::string(screenshot.begin(), screenshot.end()), false},
      {"RGBA", std::string(rgba.begin(), rgba.end()), false},
      {"empty", "", false},
      {"a length past the end", good.substr(0, 8) + std::string("\x7f\xff\xff\xffIHDR", 8) + good.substr(16), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SlotPicture p = DecodeSlotPicture(c.bytes);
    EXPECT_EQ(p.picture, nullptr);
    EXPECT_EQ(p.holds, c.holdsRead ? holds : SlotHolds{});
  }

  // From files: the good one, and what is not a regular file of a sane size.
  support::TempDir dir;
  const std::filesystem::path file = dir.path / "state-0001.png";
  std::ofstream(file, std::ios::binary) << good;
  EXPECT_NE(ReadSlotPicture(file.string()).picture, nullptr);
  std::ofstream(dir.path / "big.png", std::ios::binary) << good << std::string(kMaxSlotPictureBytes, '\0');
  std::filesystem::create_directory(dir.path / "dir.png");
  ASSERT_EQ(::mkfifo((dir.path / "fifo.png").c_str(), 0600), 0);
  for (const char* name : {"big.png", "dir.png", "fifo.png", "missing.png"}) {
    SCOPED_TRACE(name);
    const SlotPicture p = ReadSlotPicture((dir.path / name).string());
    EXPECT_EQ(p.picture, nullptr);
    EXPECT_EQ(p.holds, SlotHolds{});
  }
}

}  // namespace
}  // namespace platform
