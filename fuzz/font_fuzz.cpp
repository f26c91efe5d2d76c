// Fuzz target: any file content as the font file, loaded and drawn.
//
// Each input is written to the data directory as a font file and loaded with
// LoadFont, which must answer true exactly when the file has 4096 bytes or more.
// On success a string of twelve characters is drawn with OutText in kind 4 on
// DrawPage, first plain (checked pixel by pixel against the file's first 4096
// bytes), then again with styles and a gradient. The characters, styles and
// colours come from the bytes after the glyphs when the file has them, so the
// fuzzer can choose them; otherwise a fixed choice is used. FreeFont follows
// every LoadFont. A mismatch or an unexpected program stop aborts.
#include <string>

#include "gfx/screen.h"
#include "gfx/text.h"
#include "host/host.h"
#include "machine.h"

namespace {

constexpr size_t kFontBytes = 4096;
constexpr int kLength = 12;
const uint8_t kDefaultCodes[kLength] = {0, 1, 30, 31, 'A', 'g', 127, 128, 176, 219, 254, 255};

// Byte i after the glyphs, or a fallback when the file ends before it.
uint8_t Extra(const uint8_t* data, size_t size, size_t i, uint8_t fallback) {
  return kFontBytes + i < size ? data[kFontBytes + i] : fallback;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartMachine();
  host::SetVideoMode(19);
  fuzz::PutDataFile("fuzz.fnt", data, size);

  bool loaded = false;
  fuzz::Check(fuzz::StopCodeOf([&] { loaded = gfx::LoadFont("fuzz.fnt"); }) == -1, "LoadFont stopped the program");
  fuzz::Check(loaded == (size >= kFontBytes), "LoadFont's answer doesn't match the file's size");

  if (loaded) {
    std::string text;
    for (int k = 0; k < kLength; ++k) text += static_cast<char>(Extra(data, size, k, kDefaultCodes[k]));

    for (uint8_t i = 0; i < 4; ++i) gfx::SetTextStyle(i, 0);
    gfx::SetTextColor(15);
    gfx::ClearPage(gfx::DrawPage, 0);
    gfx::SetTextPos(0, 0);
    fuzz::Check(fuzz::StopCodeOf([&] { gfx::OutText(text, 4, gfx::DrawPage); }) == -1,
                "drawing plain glyphs stopped the program");
    fuzz::Check(gfx::TextCursorY == 16, "OutText in kind 4 must move the cursor 16 rows down");
    const uint8_t* page = gfx::PageMemory(gfx::DrawPage);
    for (int k = 0; k < kLength; ++k) {
      const uint8_t* glyph = data + 16 * static_cast<uint8_t>(text[k]);
      for (int r = 0; r < 16; ++r)
        for (int i = 0; i < 8; ++i) {
          const bool ink = glyph[r] >> (7 - i) & 1;
          fuzz::Check(page[r * 320 + 8 * k + i] == (ink ? 15 : 0), "a glyph pixel differs from the font file");
        }
    }

    // Styled: slant, bold, underline and strike-through at once reach at most
    // 8 * 11 + 7 + 7 + 1 columns right of x, well inside the page.
    for (uint8_t i = 0; i < 4; ++i) gfx::SetTextStyle(i, Extra(data, size, kLength + i, 1) & 1);
    gfx::SetTextGradient(Extra(data, size, kLength + 4, 187), Extra(data, size, kLength + 5, 191));
    gfx::SetTextPos(Extra(data, size, kLength + 6, 3) % 200, 32);
    fuzz::Check(fuzz::StopCodeOf([&] { gfx::OutText(text, 4, gfx::DrawPage); }) == -1,
                "drawing styled glyphs stopped the program");
  }
  gfx::FreeFont();
  return 0;
}
