// Screenshots and the state hash.
#include "platform/picture/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/machine.h"
#include "platform/fnv1a.h"
#include "platform/picture/png.h"
#include "platform/picture/textrender.h"

namespace platform {
using namespace ::host;

namespace {
// A 6-bit DAC component as 8 bits: v * 255 / 63, rounded.
uint8_t Expand6To8ForPng(uint8_t v) { return static_cast<uint8_t>((v * 255 + 31) / 63); }
}  // namespace

bool WriteScreenshot(const std::string& path, int* error) {
  // A picture that could not be encoded is one zlib had no memory for.
  auto write = [&](const std::vector<uint8_t>& png) {
    if (png.empty() && error) *error = ENOMEM;
    return !png.empty() && WriteFileBytes(path, png, error);
  };
  const Machine& m = GetMachine();
  if (m.mode == 3) {
    std::vector<uint8_t> rgb(static_cast<size_t>(kTextPixelWidth) * kTextPixelHeight * 3);
    RenderTextScreen(m, rgb.data(), /*cursorOn=*/false);
    std::vector<uint8_t> png = EncodePng(PngKind::Rgb, kTextPixelWidth, kTextPixelHeight, rgb.data());
    return write(png);
  }
  std::vector<uint8_t> palette(768);
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) palette[i * 3 + c] = Expand6To8ForPng(m.dac[i][c]);
  std::vector<uint8_t> png = EncodePng(PngKind::Indexed, 320, 200, m.display, palette);
  return write(png);
}

uint64_t PictureHash() { return PictureHash(GetMachine()); }

uint64_t PictureHash(const Machine& m) {
  // What the screen shows.
  Fnv1a h{Fnv1a::kLogOffset};
  auto mix = [&h](const void* data, size_t n) { h.Bytes(data, n); };
  mix(&m.mode, 1);
  if (m.mode == 3) {
    mix(m.text, sizeof m.text);
    int cursor[2] = {m.cursorRow, m.cursorColumn};
    mix(cursor, sizeof cursor);
  } else {
    mix(m.display, kScreenBytes);
    mix(m.dac, sizeof m.dac);
  }
  return h.value;
}

}  // namespace platform
