// Fuzz target: any file content as a picture, through the real loaders.
//
// Each input is written to the data directory as a picture file and loaded with
// LoadPcx into DrawPage and with LoadPcxPalette. Besides the sanitizers' checks
// (the input buffer and the page are heap blocks of exactly their size), every
// result is compared with what the file's bytes say it must be:
//   - fewer than 768 bytes: runtime error 100 from both, the page untouched;
//   - otherwise the DAC holds the last 768 bytes shifted right by 2, and the
//     page equals a plain reference decoding of at most 65535 bytes from
//     offset 128; DecodePcxPixels, run on an exactly sized copy of those bytes
//     (so that a read past them is caught), gives the same page and count;
//   - LoadPcxPalette leaves every page alone.
// A mismatch aborts, which libFuzzer reports as a finding.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/pcx.h"
#include "gfx/screen.h"
#include "host/host.h"
#include "machine.h"

namespace {

constexpr size_t kPaletteBytes = 768;
constexpr size_t kEncodedOffset = 128;
constexpr size_t kBufferBytes = 65535;
constexpr uint8_t kUntouched = 0xA5;

// Whether a page still holds nothing but kUntouched (one memcmp: a byte loop
// here would spend the fuzzer's time on comparison tracing of our own checks).
bool Untouched(gfx::PageHandle page) {
  static const std::vector<uint8_t> untouched(gfx::kPageBytes, kUntouched);
  return std::memcmp(gfx::PageMemory(page), untouched.data(), gfx::kPageBytes) == 0;
}

bool DacHolds(const uint8_t* palette) {
  for (int i = 0; i < 256; ++i) {
    uint8_t rgb[3];
    host::GetDacEntry(static_cast<uint8_t>(i), rgb[0], rgb[1], rgb[2]);
    for (int k = 0; k < 3; ++k)
      if (rgb[k] != palette[3 * i + k] >> 2) return false;
  }
  return true;
}

// The run-length rule the slow and obvious way, one pixel at a time: what the
// page must hold, and how many of its pixels the data cover.
std::vector<uint8_t> ReferenceDecode(const std::vector<uint8_t>& in, size_t& covered) {
  std::vector<uint8_t> page(gfx::kPageBytes, 0);  // what the data don't cover stays 0
  size_t at = 0, out = 0;
  while (out < page.size() && at < in.size()) {
    const uint8_t c = in[at++];
    size_t count = 1;
    uint8_t value = c;
    if (c >= 192) {
      if (at == in.size()) break;
      count = c - 192u;
      value = in[at++];
    }
    for (size_t k = 0; k < count && out < page.size(); ++k) page[out++] = value;
  }
  covered = out;
  return page;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartMachine();
  // Back in graphics mode for every input, as the game is when it loads one
  // (this also keeps the text console from piling up error reports).
  host::SetVideoMode(19);
  fuzz::PutDataFile("fuzz.pcx", data, size);

  gfx::ClearPage(gfx::DrawPage, kUntouched);
  gfx::ClearPage(gfx::BackgroundPage, kUntouched);
  const int pictureStop = fuzz::StopCodeOf([] { gfx::LoadPcx("fuzz.pcx", gfx::DrawPage); });
  if (size < kPaletteBytes) {
    fuzz::Check(pictureStop == 100, "a file too short for its palette must stop with 100");
    fuzz::Check(Untouched(gfx::DrawPage), "a failed load changed the page");
  } else {
    fuzz::Check(pictureStop == -1, "a readable picture stopped the program");
    fuzz::Check(DacHolds(data + size - kPaletteBytes), "the DAC doesn't hold the file's palette");
    const size_t encodedSize = std::min(size - kEncodedOffset, kBufferBytes);
    std::vector<uint8_t> encoded(data + kEncodedOffset, data + kEncodedOffset + encodedSize);
    size_t covered = 0;
    const std::vector<uint8_t> expected = ReferenceDecode(encoded, covered);
    fuzz::Check(std::memcmp(expected.data(), gfx::PageMemory(gfx::DrawPage), gfx::kPageBytes) == 0,
                "the page differs from the decoding of the file's bytes");
    std::vector<uint8_t> decoded(gfx::kPageBytes);
    fuzz::Check(gfx::DecodePcxPixels(encoded.data(), encoded.size(), decoded.data()) == covered,
                "DecodePcxPixels miscounts the pixels the data cover");
    fuzz::Check(decoded == expected, "DecodePcxPixels differs from LoadPcx");
  }
  fuzz::Check(Untouched(gfx::BackgroundPage), "LoadPcx wrote outside its page");

  host::SetVideoMode(19);
  gfx::ClearPage(gfx::DrawPage, kUntouched);
  const int paletteStop = fuzz::StopCodeOf([] { gfx::LoadPcxPalette("fuzz.pcx"); });
  fuzz::Check(paletteStop == (size < kPaletteBytes ? 100 : -1), "LoadPcxPalette stopped wrongly");
  if (size >= kPaletteBytes) fuzz::Check(DacHolds(data + size - kPaletteBytes), "LoadPcxPalette: wrong DAC");
  fuzz::Check(Untouched(gfx::DrawPage) && Untouched(gfx::BackgroundPage), "LoadPcxPalette changed a page");
  return 0;
}
