// The DAC's colour table, read and written one entry at a time, and the fades.
//
// The only copy of the current colours is the DAC itself: every fade step reads
// each entry back before it changes it, so a fade starts from whatever the
// screen shows, including colours set by the picture loaders behind our back.
// Masking interrupts around a single entry's index and data has no counterpart
// on the host (nothing can come between them), so it is left out.
#include "gfx/palette.h"

#include "gfx/screen.h"
#include "host/host.h"

namespace gfx {

namespace {
constexpr int kFadeSteps = 64;  // a component is at most 63, so 64 single steps always arrive
}  // namespace

void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  host::SetDacEntry(index, red, green, blue);
}

void GetPaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  host::GetDacEntry(index, red, green, blue);
}

void SavePalette() {
  for (int i = 0; i < 256; ++i) {
    GetPaletteEntry(static_cast<uint8_t>(i), SavedPalette[3 * i], SavedPalette[3 * i + 1], SavedPalette[3 * i + 2]);
  }
}

void BlackPalette() {
  WaitRetraceUnmasked();
  for (int i = 0; i < 256; ++i) SetPaletteEntry(static_cast<uint8_t>(i), 0, 0, 0);
}

void FadeOut() {
  auto lower = [](uint8_t c) { return static_cast<uint8_t>(c > 0 ? c - 1 : 0); };
  for (int step = 0; step < kFadeSteps; ++step) {
    WaitRetraceUnmasked();
    // Entry 0 is never faded: whatever colour it has stays on screen throughout.
    for (int i = 1; i < 256; ++i) {
      uint8_t r, g, b;
      GetPaletteEntry(static_cast<uint8_t>(i), r, g, b);
      SetPaletteEntry(static_cast<uint8_t>(i), lower(r), lower(g), lower(b));
    }
  }
}

void FadeIn() {
  auto raise = [](uint8_t c, uint8_t target) { return static_cast<uint8_t>(c < target ? c + 1 : c); };
  for (int step = 0; step < kFadeSteps; ++step) {
    WaitRetraceUnmasked();
    for (int i = 0; i < 256; ++i) {
      uint8_t r, g, b;
      GetPaletteEntry(static_cast<uint8_t>(i), r, g, b);
      // A component at or above its saved value stays: the fade only ever brightens.
      SetPaletteEntry(static_cast<uint8_t>(i), raise(r, SavedPalette[3 * i]), raise(g, SavedPalette[3 * i + 1]),
                      raise(b, SavedPalette[3 * i + 2]));
    }
  }
}

}  // namespace gfx
