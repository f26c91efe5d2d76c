// The PCX decoder on its own, and the loaders on files in a temporary data directory.
#include "gfx/pcx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gfx/palette.h"
#include "gfx/screen.h"
#include "host/host.h"
#include "host/testing.h"
#include "support/harness.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kPage = 64000;

Bytes Repeat(Bytes unit, size_t times) {
  Bytes out;
  for (size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A picture file: a header of 0xFF bytes (nothing in it may matter), the
// encoded pixels, a marker byte that is not the format's 12, and the palette.
Bytes PcxFile(const Bytes& encoded, const Bytes& palette) {
  return Concat({Bytes(128, 0xFF), encoded, {0x55}, palette});
}

Bytes PaletteOf(uint8_t r, uint8_t g, uint8_t b) { return Repeat({r, g, b}, 256); }

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The decoder writes into a page with guard bytes behind it, from an input of
// exactly the given size (so that the sanitizers see any read past it).
struct Decoded {
  Bytes pixels;  // kPage pixels, then 16 guard bytes
  size_t covered;
};
Decoded Decode(const Bytes& encoded) {
  Decoded d{Bytes(kPage + 16, 0xEE), 0};
  auto input = std::make_unique<uint8_t[]>(encoded.size());
  std::copy(encoded.begin(), encoded.end(), input.get());
  d.covered = gfx::DecodePcxPixels(input.get(), encoded.size(), d.pixels.data());
  return d;
}

std::array<uint8_t, 3> Dac(uint8_t index) {
  std::array<uint8_t, 3> c;
  host::GetDacEntry(index, c[0], c[1], c[2]);
  return c;
}

TEST(PcxDecode, RunLengthRule) {
  struct Case {
    const char* what;
    Bytes encoded;
    Bytes pixels;  // the page starts with these, the rest is 0
  };
  const Case cases[] = {
      {"a run of three, then a single pixel", {0xC3, 0x05, 0x07}, {5, 5, 5, 7}},
      {"a run of none still takes its value byte", {0xC0, 0x09, 0x04}, {4}},
      {"191 is a single pixel", {0xBF}, {191}},
      {"200 only as a run of one", {0xC1, 0xC8}, {200}},
      {"the longest run, 63", {0xFF, 0x03, 0x01}, Concat({Bytes(63, 3), {1}})},
      {"a run's value may itself look like a run", {0xC2, 0xC2, 0x06}, {0xC2, 0xC2, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Decoded d = Decode(c.encoded);
    EXPECT_EQ(d.covered, c.pixels.size());
    EXPECT_TRUE(std::equal(c.pixels.begin(), c.pixels.end(), d.pixels.begin()));
    EXPECT_TRUE(
        std::all_of(d.pixels.begin() + c.pixels.size(), d.pixels.begin() + kPage, [](uint8_t p) { return p == 0; }));
  }
}

TEST(PcxDecode, StopsAtTheEndOfThePage) {
  // 1015 runs of 63 and one of 55 make exactly 64000 pixels.
  const Bytes exact = Concat({Repeat({0xFF, 0x21}, 1015), {0xF7, 0x22}});
  struct Case {
    const char* what;
    Bytes encoded;
    uint8_t last;  // the page's last pixel
  };
  const Case cases[] = {
      {"data ending exactly at the last pixel, more behind", Concat({exact, {0x07, 0xC5, 0x08}}), 0x22},
      {"a run crossing the last pixel is cut", Concat({Repeat({0xFF, 0x21}, 1015), {0xFF, 0x23, 0x07}}), 0x23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Decoded d = Decode(c.encoded);
    EXPECT_EQ(d.covered, kPage);
    EXPECT_EQ(d.pixels[63944], 0x21);
    EXPECT_EQ(d.pixels[63945], c.last);
    EXPECT_EQ(d.pixels[kPage - 1], c.last);
    EXPECT_EQ(Bytes(d.pixels.begin() + kPage, d.pixels.end()), Bytes(16, 0xEE));
  }
}

TEST(PcxDecode, RunsNearTheEndOfThePageStayInIt) {
  // Single pixels up to `start`, then a run, then more pixels: at every start
  // in the last hundred pixels, runs short and long fill just their pixels and
  // nothing behind the page.
  for (const uint8_t count : {1, 3, 8, 9, 63}) {
    for (size_t start = kPage - 100; start < kPage; ++start) {
      SCOPED_TRACE(testing::Message() << "a run of " << int{count} << " from pixel " << start);
      const Decoded d =
          Decode(Concat({Bytes(start, 0x01), {static_cast<uint8_t>(0xC0 | count), 0x07}, Bytes(8, 0x02)}));
      const size_t runEnd = std::min(kPage, start + count);
      Bytes want(kPage, 0x01);
      std::fill(want.begin() + start, want.begin() + runEnd, 0x07);
      std::fill(want.begin() + runEnd, want.end(), 0x02);
      std::fill(want.begin() + std::min(kPage, runEnd + 8), want.end(), 0x00);
      ASSERT_EQ(Bytes(d.pixels.begin(), d.pixels.begin() + kPage), want);
      ASSERT_EQ(Bytes(d.pixels.begin() + kPage, d.pixels.end()), Bytes(16, 0xEE));
    }
  }
}

TEST(PcxDecode, ShortDataFillTheRestOfThePageWithColourZero) {
  struct Case {
    const char* what;
    Bytes encoded;
    size_t covered;
  };
  const Case cases[] = {
      {"nothing at all", {}, 0},
      {"a few pixels", {0x01, 0xC3, 0x02}, 4},
      {"a run whose value byte is missing", {0x01, 0xC5}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Decoded d = Decode(c.encoded);
    EXPECT_EQ(d.covered, c.covered);
    EXPECT_TRUE(std::all_of(d.pixels.begin() + c.covered, d.pixels.begin() + kPage, [](uint8_t p) { return p == 0; }));
    EXPECT_EQ(Bytes(d.pixels.begin() + kPage, d.pixels.end()), Bytes(16, 0xEE));
  }
}

TEST(PcxLoad, PaletteFromTheLastBytesShiftedToSixBits) {
  support::TempDir dir;
  Bytes palette = PaletteOf(4, 8, 252);
  palette[0] = 255, palette[1] = 128, palette[2] = 3;
  WriteFile(dir.path / "pic.pcx", PcxFile(Repeat({0xFF, 0x10}, 1016), palette));
  for (const bool pictureToo : {false, true}) {
    SCOPED_TRACE(pictureToo ? "LoadPcx" : "LoadPcxPalette");
    support::FreshMachine("", dir.path.string());
    gfx::ClearPage(gfx::DrawPage, 0x77);
    if (pictureToo)
      gfx::LoadPcx("pic.pcx", gfx::DrawPage);
    else
      gfx::LoadPcxPalette("pic.pcx");
    EXPECT_EQ(Dac(0), (std::array<uint8_t, 3>{63, 32, 0}));
    EXPECT_EQ(Dac(1), (std::array<uint8_t, 3>{1, 2, 63}));
    EXPECT_EQ(Dac(255), (std::array<uint8_t, 3>{1, 2, 63}));
    EXPECT_EQ(gfx::PageMemory(gfx::DrawPage)[kPage - 1], pictureToo ? 0x10 : 0x77);
    EXPECT_EQ(host::Tick(), 0u);  // no retrace wait
  }
}

TEST(PcxLoad, LoadPcxPaletteChangesNoPage) {
  support::TempDir dir;
  WriteFile(dir.path / "pic.pcx", PcxFile(Repeat({0xFF, 0x10}, 1016), PaletteOf(40, 40, 40)));
  support::FreshMachine("", dir.path.string());
  gfx::ClearPage(gfx::DrawPage, 1);
  gfx::ClearPage(gfx::BackgroundPage, 2);
  gfx::ClearVideoMemory(gfx::VgaScreen);
  gfx::LoadPcxPalette("pic.pcx");
  const struct {
    gfx::PageHandle page;
    size_t size;
    uint8_t colour;
  } pages[] = {
      {gfx::DrawPage, kPage, 1}, {gfx::BackgroundPage, kPage, 2}, {gfx::VgaScreen, host::kDisplayMemorySize, 0}};
  for (const auto& p : pages) {
    const uint8_t* m = gfx::PageMemory(p.page);
    EXPECT_TRUE(std::all_of(m, m + p.size, [&](uint8_t b) { return b == p.colour; })) << "page " << int(p.page);
  }
  EXPECT_EQ(Dac(9), (std::array<uint8_t, 3>{10, 10, 10}));
}

TEST(PcxLoad, DecodesFromOffset128ThroughTheWholeFile) {
  // The decoder doesn't know where the pixels end: with short pixel data it goes
  // on into the marker byte and the palette, then the page is filled with 0.
  support::TempDir dir;
  WriteFile(dir.path / "short.pcx", PcxFile({0xC3, 0x05}, PaletteOf(0x40, 0x40, 0x40)));
  support::FreshMachine("", dir.path.string());
  gfx::ClearPage(gfx::BackgroundPage, 0xAA);
  gfx::LoadPcx("short.pcx", gfx::BackgroundPage);
  const uint8_t* page = gfx::PageMemory(gfx::BackgroundPage);
  const Bytes expected = Concat({{5, 5, 5, 0x55}, Bytes(768, 0x40)});
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), page));
  EXPECT_TRUE(std::all_of(page + expected.size(), page + kPage, [](uint8_t p) { return p == 0; }));
}

TEST(PcxLoad, ReadsAtMost65535EncodedBytes) {
  // 32767 empty runs and a pixel of 7 fill the 65535 bytes read; the pixels
  // of 9 behind them are never read, so the rest of the page is colour 0.
  support::TempDir dir;
  WriteFile(dir.path / "long.pcx",
            PcxFile(Concat({Repeat({0xC0, 0x01}, 32767), {0x07}, Bytes(2000, 0x09)}), PaletteOf(0, 0, 0)));
  support::FreshMachine("", dir.path.string());
  gfx::LoadPcx("long.pcx", gfx::DrawPage);
  const uint8_t* page = gfx::PageMemory(gfx::DrawPage);
  EXPECT_EQ(page[0], 7);
  EXPECT_TRUE(std::all_of(page + 1, page + kPage, [](uint8_t p) { return p == 0; }));
}

TEST(PcxLoad, MissingFileStopsInTextModeWithItsName) {
  support::TempDir dir;
  std::filesystem::create_directory(dir.path / "folder.pcx");
  struct Case {
    const char* name;
    bool paletteOnly;
    bool keyHandler;
  };
  const Case cases[] = {
      {"Menu.PCX", false, false}, {"zazid2.pcx", true, false},  {"loppu.pcx", false, true},
      {"alku2.pcx", true, true},  {"folder.pcx", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::FreshMachine("", dir.path.string());
    host::SetVideoMode(19);
    if (c.keyHandler) host::SetKeyVector([](uint8_t) {});
    testing::internal::CaptureStdout();
    const int code = support::ExitCodeOf([&] {
      if (c.paletteOnly)
        gfx::LoadPcxPalette(c.name);
      else
        gfx::LoadPcx(c.name, gfx::DrawPage);
    });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 66);
    EXPECT_EQ(out, "Can't find " + std::string(c.name) + "\n");
    EXPECT_EQ(host::VideoMode(), 3);
    EXPECT_EQ(host::GetKeyVector(), nullptr);
  }
}

TEST(PcxLoad, FileTooShortForAPaletteIsReadError100) {
  support::TempDir dir;
  WriteFile(dir.path / "tiny.pcx", Bytes(767, 0x01));
  for (const bool paletteOnly : {false, true}) {
    SCOPED_TRACE(paletteOnly ? "LoadPcxPalette" : "LoadPcx");
    support::FreshMachine("", dir.path.string());
    gfx::ClearPage(gfx::DrawPage, 0x33);
    testing::internal::CaptureStdout();
    const int code = support::ExitCodeOf([&] {
      if (paletteOnly)
        gfx::LoadPcxPalette("tiny.pcx");
      else
        gfx::LoadPcx("tiny.pcx", gfx::DrawPage);
    });
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Runtime error 100", 0), 0u);
    EXPECT_EQ(code, 100);
    EXPECT_EQ(gfx::PageMemory(gfx::DrawPage)[0], 0x33);
  }
}

// How much of the heap is in use: the largest limit under which one more byte
// can't be had.
size_t HeapInUse() {
  size_t low = 0, high = SIZE_MAX / 2;  // the answer lies in [low, high)
  while (high - low > 1) {
    const size_t mid = low + (high - low) / 2;
    host::SetMemoryLimit(mid);
    void* probe = host::AllocateBlock(1);
    host::FreeBlock(probe);
    if (probe != nullptr)
      high = mid;  // in use <= mid - 1
    else
      low = mid;
  }
  host::SetMemoryLimit(SIZE_MAX);
  return low;
}

TEST(PcxLoad, InputBufferIsTakenPerCallAndGivenBack) {
  support::TempDir dir;
  WriteFile(dir.path / "pic.pcx", PcxFile(Repeat({0xFF, 0x10}, 1016), PaletteOf(0, 0, 0)));
  support::FreshMachine("", dir.path.string());
  const size_t inUse = HeapInUse();

  host::SetMemoryLimit(inUse + 65535);  // room for exactly one buffer
  gfx::LoadPcx("pic.pcx", gfx::DrawPage);
  gfx::LoadPcx("pic.pcx", gfx::BackgroundPage);
  EXPECT_EQ(gfx::PageMemory(gfx::BackgroundPage)[0], 0x10);

  host::SetMemoryLimit(inUse + 65534);
  testing::internal::CaptureStdout();
  EXPECT_EQ(support::ExitCodeOf([] { gfx::LoadPcx("pic.pcx", gfx::DrawPage); }), 203);
  testing::internal::GetCapturedStdout();
  host::SetMemoryLimit(SIZE_MAX);
}

}  // namespace
