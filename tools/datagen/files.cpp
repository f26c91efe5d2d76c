// PCX and PNG encoders, the bold font and file writing.
#include "files.h"

#include <cstdio>

#include "host/romfont.h"
#include "platform/picture/png.h"

namespace datagen {

namespace {

void PutLe16(std::vector<uint8_t>& out, size_t at, int v) {
  out[at] = static_cast<uint8_t>(v & 0xff);
  out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xff);
}

// A stroke grows one pixel to the right only where at least two blank columns
// stay between it and the next stroke: the menu draws its highlighted item
// with the bold style on top of this font, which widens every stroke once
// more, and the letters must keep their counters ("uu" must not fill in).
uint8_t BoldRow(uint8_t row) {
  // Bit c of `ink` is column c (0 = leftmost); columns 8 and 9 stand for the
  // next glyph and count as ink.
  auto ink = [row](int c) { return c >= 8 || (c >= 0 && (row & (0x80 >> c))); };
  uint8_t out = row;
  for (int c = 0; c < 7; ++c)
    if (ink(c) && !ink(c + 1) && !ink(c + 2) && !ink(c + 3)) out |= static_cast<uint8_t>(0x80 >> (c + 1));
  return out;
}

}  // namespace

std::vector<uint8_t> EncodePcx(const Picture& pic) {
  std::vector<uint8_t> out(128, 0);
  out[0] = 10;  // ZSoft
  out[1] = 5;   // version 3.0 and later: 256-colour palette at the end
  out[2] = 1;   // run-length encoding
  out[3] = 8;   // bits per pixel per plane
  PutLe16(out, 4, 0);
  PutLe16(out, 6, 0);
  PutLe16(out, 8, kWidth - 1);
  PutLe16(out, 10, kHeight - 1);
  PutLe16(out, 12, 320);  // resolution as the paint programs of the day wrote it
  PutLe16(out, 14, 200);
  for (int i = 0; i < 48; ++i) out[16 + i] = pic.palette[i];  // the first 16 colours, for EGA readers
  out[65] = 1;                                                // one plane
  PutLe16(out, 66, kWidth);                                   // bytes per line (even, as the format asks)
  PutLe16(out, 68, 1);                                        // colour palette
  // Runs stop at the end of every row, as the format wants; a run holds at
  // most 63 pixels, and a value of 192 or more is always written as a run.
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* row = pic.pixels.data() + y * kWidth;
    for (int x = 0; x < kWidth;) {
      int n = 1;
      while (x + n < kWidth && n < 63 && row[x + n] == row[x]) ++n;
      if (n > 1 || row[x] >= 192) out.push_back(static_cast<uint8_t>(0xC0 | n));
      out.push_back(row[x]);
      x += n;
    }
  }
  out.push_back(12);
  out.insert(out.end(), pic.palette.begin(), pic.palette.end());
  return out;
}

std::vector<uint8_t> EncodeIndexedPng(const Picture& pic) {
  // What the game shows: 6-bit DAC values widened back to 8 bits.
  std::vector<uint8_t> plte(768);
  for (int i = 0; i < 768; ++i) plte[i] = static_cast<uint8_t>(((pic.palette[i] >> 2) * 255 + 31) / 63);
  return platform::EncodePng(platform::PngKind::Indexed, kWidth, kHeight, pic.pixels.data(), plte);
}

std::vector<uint8_t> EncodeRgbaPng(int width, int height, const std::vector<uint8_t>& rgba) {
  return platform::EncodePng(platform::PngKind::Rgba, width, height, rgba.data());
}

std::vector<uint8_t> MakeBoldFont() {
  std::vector<uint8_t> font(4096);
  for (int i = 0; i < 4096; ++i) font[i] = BoldRow(host::kRomFont8x16[i]);
  return font;
}

}  // namespace datagen
