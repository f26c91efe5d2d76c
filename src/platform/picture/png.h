// png.h — an 8-bit PNG encoder for screenshots, shots and generated pictures.
//
// Usage: EncodePng(PngKind::Indexed, 320, 200, pixels, rgbPalette) for a picture of
// palette indices (palette: 256 RGB triples); PngKind::Rgb or PngKind::Rgba for
// 3 or 4 bytes per pixel (palette empty). Rows are stored unfiltered and
// compressed by zlib at level 9, so the same pixels give the same file. A build
// without zlib (the browser's) stores them in uncompressed deflate blocks instead:
// a larger file, just as valid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class PngKind : uint8_t { Rgb = 2, Indexed = 3, Rgba = 6 };

std::vector<uint8_t> EncodePng(PngKind kind, int width, int height, const uint8_t* pixels,
                               const std::vector<uint8_t>& palette = {});
// The pieces of the format that need no zlib: the CRC-32 of PNG chunks, and a
// zlib stream of stored deflate blocks (with its Adler-32).
uint32_t Crc32(const uint8_t* data, size_t size);
std::vector<uint8_t> StoredZlibStream(const uint8_t* data, size_t size);
// False on any failure, with the errno of the call that failed in `error`.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, int* error = nullptr);

}  // namespace platform
