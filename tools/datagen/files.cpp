// PCX and PNG encoders, the bold font and file writing.
#include "files.h"

#include <cstdio>

#include <zlib.h>

#include "host/romfont.h"

namespace datagen {

namespace {

void PutLe16(std::vector<uint8_t>& out, size_t at, int v) {
  out[at] = static_cast<uint8_t>(v & 0xff);
  out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xff);
}

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  PutBe32(png, static_cast<uint32_t>(data.size()));
  size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutBe32(png, static_cast<uint32_t>(crc32(0L, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// rows: the filtered scanlines (filter byte 0 then the row), already laid out.
std::vector<uint8_t> Png(int width, int height, int colourType, const std::vector<uint8_t>& rows,
                         const std::vector<uint8_t>& plte) {
  uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
  std::vector<uint8_t> packed(packedSize);
  compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 9);
  packed.resize(packedSize);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBe32(header, static_cast<uint32_t>(width));
  PutBe32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, static_cast<uint8_t>(colourType), 0, 0, 0});
  Chunk(png, "IHDR", header);
  if (!plte.empty()) Chunk(png, "PLTE", plte);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", {});
  return png;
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
  out[65] = 1;    // one plane
  PutLe16(out, 66, kWidth);  // bytes per line (even, as the format asks)
  PutLe16(out, 68, 1);       // colour palette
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
  std::vector<uint8_t> rows;
  for (int y = 0; y < kHeight; ++y) {
    rows.push_back(0);
    rows.insert(rows.end(), pic.pixels.begin() + y * kWidth, pic.pixels.begin() + (y + 1) * kWidth);
  }
  // What the game shows: 6-bit DAC values widened back to 8 bits.
  std::vector<uint8_t> plte(768);
  for (int i = 0; i < 768; ++i) plte[i] = static_cast<uint8_t>(((pic.palette[i] >> 2) * 255 + 31) / 63);
  return Png(kWidth, kHeight, 3, rows, plte);
}

std::vector<uint8_t> EncodeRgbaPng(int width, int height, const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> rows;
  for (int y = 0; y < height; ++y) {
    rows.push_back(0);
    rows.insert(rows.end(), rgba.begin() + static_cast<size_t>(y) * width * 4,
                rgba.begin() + static_cast<size_t>(y + 1) * width * 4);
  }
  return Png(width, height, 6, rows, {});
}

std::vector<uint8_t> MakeBoldFont() {
  std::vector<uint8_t> font(4096);
  for (int i = 0; i < 4096; ++i) font[i] = BoldRow(host::kRomFont8x16[i]);
  return font;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace datagen
