// pcx.h — the game's 320x200 256-colour PCX pictures.
//
// Usage: LoadPcx("menu.pcx", DrawPage) sets the DAC from the file's palette and
// decodes the picture into the page; LoadPcxPalette("menu.pcx") sets only the DAC.
// No header field is read. A file that can't be opened ends the program with
// "Can't find " and the name, in text mode, and the host's exit for a missing
// data file (66).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gfx/screen.h"

namespace gfx {

void LoadPcxPalette(std::string_view fileName);
void LoadPcx(std::string_view fileName, PageHandle page);

// The run-length decoder on its own: decodes from encoded[0..size) into exactly
// 64000 page bytes, never reading past size. Returns how many pixels the data
// covered (64000 when complete).
size_t DecodePcxPixels(const uint8_t* encoded, size_t size, uint8_t* pixels);

}  // namespace gfx
