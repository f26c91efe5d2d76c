/*
 * Builds a PNG image in memory and, separately, writes a byte vector to disk. EncodePng puts a
 * filter byte before each row, deflates the rows with zlib and wraps the result in chunks after
 * the fixed signature. An empty vector means that compression failed.
 */
#include "host/png.h"

#include <cstdio>

#include <zlib.h>

namespace host {
namespace {

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  PutBig32(png, static_cast<uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so the start is taken after the
  // length.
  size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  uLong crc = crc32(0L, png.data() + start, static_cast<uInt>(png.size() - start));
  PutBig32(png, static_cast<uint32_t>(crc));
}

int BytesPerPixel(PngKind kind) {
  switch (kind) {
    case PngKind::Rgb: return 3;
    case PngKind::Rgba: return 4;
    case PngKind::Indexed: return 1;
  }
  return 1;
}

}  // namespace

std::vector<uint8_t> EncodePng(PngKind kind, int width, int height, const uint8_t* pixels,
                               const std::vector<uint8_t>& palette) {
  const size_t rowBytes = static_cast<size_t>(width) * BytesPerPixel(kind);
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(height) * (rowBytes + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    const uint8_t* row = pixels + static_cast<size_t>(y) * rowBytes;
    raw.insert(raw.end(), row, row + rowBytes);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  // packedSize goes in as the worst-case capacity and comes back as the real length, hence the
  // resize.
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return {};
  packed.resize(packedSize);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig32(header, static_cast<uint32_t>(width));
  PutBig32(header, static_cast<uint32_t>(height));
  // Bit depth 8, then the colour type: the enumerator's own value, so PngKind must keep PNG's
  // numbering.
  header.insert(header.end(), {8, static_cast<uint8_t>(kind), 0, 0, 0});
  Chunk(png, "IHDR", header);
  if (kind == PngKind::Indexed) Chunk(png, "PLTE", palette);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", {});
  return png;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed even after a short write; it also reports a
  // failed final flush.
  return std::fclose(f) == 0 && ok;
}

}  // namespace host
