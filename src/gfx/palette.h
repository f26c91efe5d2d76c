// palette.h — the DAC's 256 colours, one saved copy, and the fades.
//
// Usage, to bring in a new screen: LoadPcxPalette(name); SavePalette(); draw the
// screen off screen; BlackPalette(); CopyPage(..., VgaScreen); FadeIn().
// To leave one: FadeOut(); ClearPage(VgaScreen, 0). There is no software copy of
// the current table: the fades read the DAC back before every change.
#pragma once

#include <cstdint>

#include "gfx/memory.h"

namespace gfx {

inline uint8_t (&SavedPalette)[768] = memory.SavedPalette;  // entry i at 3i (red), 3i+1 (green), 3i+2 (blue), 0..63

void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void GetPaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);
void SavePalette();   // all 256 DAC entries into SavedPalette
void BlackPalette();  // one retrace wait, then all 256 entries (0, 0, 0)
void FadeOut();       // 64 steps, each right after a retrace: entries 1..255 one unit towards 0
void FadeIn();        // 64 steps: every component below its saved value one unit up

}  // namespace gfx
