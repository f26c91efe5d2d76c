// Replays the inputs the fuzz targets once failed on (tests/gfx/fixtures/pcx/
// and fixtures/font/) through the loaders, with the targets' own checks, so
// that a fixed fault stays fixed in every ordinary and sanitizer test run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/pcx.h"
#include "gfx/screen.h"
#include "gfx/text.h"
#include "host/host.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Fixtures(const std::string& kind) {
  std::vector<fs::path> files;
  std::error_code ec;
  // With the error code passed in, a folder that doesn't exist gives an empty list instead of an
  // exception, and the tests then skip.
  for (const auto& entry : fs::directory_iterator(support::SourceDir() / "tests/gfx/fixtures" / kind, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  // A directory is listed in no particular order; sorting makes every run go through the files
  // alike.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<uint8_t> Contents(const fs::path& file) {
  const std::string s = support::ReadFile(file);
  return {s.begin(), s.end()};
}

TEST(FuzzFixtures, PicturesLoadAsTheirBytesSay) {
  const auto files = Fixtures("pcx");
  if (files.empty()) GTEST_SKIP() << "no kept pcx findings";
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::vector<uint8_t> bytes = Contents(file);
    // The fixture's own folder becomes the data directory, which is why the loaders are given just
    // the file name.
    support::FreshMachine("", file.parent_path().string());
    gfx::ClearPage(gfx::BackgroundPage, 0xA5);
    testing::internal::CaptureStdout();
    const int code = support::ExitCodeOf([&] { gfx::LoadPcx(file.filename().string(), gfx::DrawPage); });
    testing::internal::GetCapturedStdout();
    // Below 768 bytes there is no whole palette and loading stops with read error 100. Leaving
    // here also protects the subtractions below, which are unsigned and would wrap for a shorter
    // file.
    if (bytes.size() < 768) {
      EXPECT_EQ(code, 100);
      continue;
    }
    ASSERT_EQ(code, -1);
    for (int i = 0; i < 256; ++i) {
      std::array<uint8_t, 3> rgb;
      host::GetDacEntry(static_cast<uint8_t>(i), rgb[0], rgb[1], rgb[2]);
      // The palette is the last 768 bytes, three per entry. The shift takes 8-bit components to
      // the DAC's 6 bits, so 255 becomes 63.
      const uint8_t* p = &bytes[bytes.size() - 768 + 3 * i];
      ASSERT_EQ(rgb, (std::array<uint8_t, 3>{uint8_t(p[0] >> 2), uint8_t(p[1] >> 2), uint8_t(p[2] >> 2)})) << i;
    }
    // The decoding of an exactly sized copy of the bytes read, so that a read
    // past them shows under the sanitizers.
    const size_t encodedSize = std::min<size_t>(bytes.size() - 128, 65535);
    auto encoded = std::make_unique<uint8_t[]>(encodedSize);
    std::copy_n(bytes.begin() + 128, encodedSize, encoded.get());
    std::vector<uint8_t> expected(gfx::kPageBytes);
    gfx::DecodePcxPixels(encoded.get(), encodedSize, expected.data());
    EXPECT_EQ(std::memcmp(expected.data(), gfx::PageMemory(gfx::DrawPage), gfx::kPageBytes), 0);
    // The picture went to DrawPage, so the 0xA5 filled in before loading must still be everywhere
    // on this page.
    const uint8_t* background = gfx::PageMemory(gfx::BackgroundPage);
    EXPECT_TRUE(std::all_of(background, background + gfx::kPageBytes, [](uint8_t b) { return b == 0xA5; }));
  }
}

TEST(FuzzFixtures, FontsLoadAndDraw) {
  const auto files = Fixtures("font");
  if (files.empty()) GTEST_SKIP() << "no kept font findings";
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::vector<uint8_t> bytes = Contents(file);
    support::FreshMachine("", file.parent_path().string());
    gfx::GetRomFonts();
    bool loaded = false;
    // A font that is too short is reported by the return value, false below 4096 bytes, and not by
    // stopping the program.
    ASSERT_EQ(support::ExitCodeOf([&] { loaded = gfx::LoadFont(file.filename().string()); }), -1);
    EXPECT_EQ(loaded, bytes.size() >= 4096);
    if (loaded) {
      std::string all;
      // The text to draw comes from the bytes after the font, if there are any, and otherwise from
      // multiples of 8 spread over 0 to 248. A file of 4100 bytes supplies the first four
      // characters, and the fifth is 4 * 8 = 32.
      for (int c = 0; c < 32; ++c) all += static_cast<char>(bytes.size() > 4096u + c ? bytes[4096u + c] : c * 8);
      gfx::SetTextPos(0, 0);
      // Only running to the end is checked, not the pixels.
      EXPECT_EQ(support::ExitCodeOf([&] { gfx::OutText(all, 4, gfx::DrawPage); }), -1);
    }
    gfx::FreeFont();
  }
}

}  // namespace
