// files.h — the file formats the generator writes: PCX pictures, PNG images
// and the bold font.
//
// Usage: EncodePcx(picture) gives the complete file (header, run-length coded
// rows, marker 12, palette); EncodePng* give PNG files (through the host's
// encoder); platform::WriteFileBytes stores any of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "art.h"

namespace datagen {

std::vector<uint8_t> EncodePcx(const Picture& pic);
// An indexed PNG of a picture (8 bits, its palette), for previews.
std::vector<uint8_t> EncodeIndexedPng(const Picture& pic);
// A width x height RGBA PNG, rows top to bottom, 4 bytes a pixel.
std::vector<uint8_t> EncodeRgbaPng(int width, int height, const std::vector<uint8_t>& rgba);
// The bold menu font: the ROM 8x16 glyphs with their strokes widened one
// pixel to the right wherever that leaves two blank columns before the next.
std::vector<uint8_t> MakeBoldFont();

}  // namespace datagen
