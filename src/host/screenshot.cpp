// Screenshots and the state hash.
#include <cstdio>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "host/backend.h"
#include "host/textrender.h"

namespace host {
namespace {

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  // Most significant byte first, as PNG stores integers: 320 becomes 00 00 01 40.
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  PutBig32(png, static_cast<uint32_t>(data.size()));
  size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  uLong crc = crc32(0L, png.data() + start, static_cast<uInt>(png.size() - start));
  PutBig32(png, static_cast<uint32_t>(crc));
}

// An 8-bit PNG: indexed with `palette` (RGB triples) when given, else RGB.
bool WritePng(const std::string& path, int width, int height, const uint8_t* pixels,
              const uint8_t* palette, int bytesPerPixel) {
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(height) * (width * bytesPerPixel + 1));
  for (int y = 0; y < height; ++y) {
    // Each row starts with its filter type, 0 for unfiltered, so a 320-pixel indexed row takes 321
    // bytes.
    raw.push_back(0);
    const uint8_t* row = pixels + static_cast<size_t>(y) * width * bytesPerPixel;
    raw.insert(raw.end(), row, row + width * bytesPerPixel);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
  packed.resize(packedSize);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig32(header, static_cast<uint32_t>(width));
  PutBig32(header, static_cast<uint32_t>(height));
  // Colour type 3 is indexed and 2 is RGB; bytesPerPixel must agree, 1 with a palette and 3
  // without.
  header.insert(header.end(), {8, static_cast<uint8_t>(palette ? 3 : 2), 0, 0, 0});
  Chunk(png, "IHDR", header);
  // Reads 256 RGB triples, so the caller's palette must hold all 768 bytes.
  if (palette) Chunk(png, "PLTE", std::vector<uint8_t>(palette, palette + 768));
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", {});

  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

// Scales 0..63 to 0..255; adding 31 before the division rounds to nearest: 0 gives 0, 32 gives
// 130, 63 gives 255.
uint8_t Expand6To8ForPng(uint8_t v) { return static_cast<uint8_t>((v * 255 + 31) / 63); }

// Mode 3 is rendered from the text cells to RGB, with the cursor left out; any other mode is saved
// as 320x200 indexed pixels straight from display memory, with the DAC as palette. Returns false
// when compression or writing fails.
bool WriteScreenshot(const std::string& path) {
  const Machine& m = GetMachine();
  if (m.mode == 3) {
    std::vector<uint8_t> rgb(static_cast<size_t>(kTextPixelWidth) * kTextPixelHeight * 3);
    RenderTextScreen(m, rgb.data(), /*cursorOn=*/false);
    return WritePng(path, kTextPixelWidth, kTextPixelHeight, rgb.data(), nullptr, 3);
  }
  uint8_t palette[768];
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) palette[i * 3 + c] = Expand6To8ForPng(m.dac[i][c]);
  return WritePng(path, 320, 200, m.display, palette, 1);
}

// Covers the mode and then only what that mode shows, so the clock, the keyboard and, in mode 3,
// display memory and the DAC don't affect it. The order of the mix calls is part of the result:
// reordering them changes the hashes.
uint64_t StateHash() {
  // FNV-1a over what the screen shows.
  const Machine& m = GetMachine();
  uint64_t h = 1469598103934665603ULL;
  auto mix = [&h](const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
  };
  mix(&m.mode, 1);
  if (m.mode == 3) {
    mix(m.text, sizeof m.text);
    // The cursor's position counts, but not cursorVisible.
    int cursor[2] = {m.cursorRow, m.cursorColumn};
    mix(cursor, sizeof cursor);
  } else {
    mix(m.display, kScreenBytes);
    // The DAC goes in as stored, before the expansion to 8 bits that screenshots use.
    mix(m.dac, sizeof m.dac);
  }
  return h;
}

}  // namespace host
