/*
 * Builds a complete PNG in memory and writes byte buffers to disk. EncodePng puts a filter byte
 * before each row, has Deflate pack the rows as one zlib stream and wraps the result in chunks,
 * each closed by a CRC-32. An empty vector means that compression failed, and EncodePng hands it
 * on to its caller. WriteFileBytes stands apart: it takes any bytes and reports a failure as an
 * errno.
 */
#include "platform/picture/png.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>

#ifdef QUORVANE_HAVE_ZLIB
#include <zlib.h>
#endif

#include "platform/files.h"

namespace platform {
namespace {

// Each entry is the CRC of one byte value, shifted out low bit first: 0x80 moves down seven times
// to 1, and the eighth step makes it 0xEDB88320.
std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  // The length counts the data alone, while the CRC covers type and data, so `start` is taken
  // after the length is written.
  PutBig32(png, static_cast<uint32_t>(data.size()));
  size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutBig32(png, Crc32(png.data() + start, png.size() - start));
}

int BytesPerPixel(PngKind kind) {
  switch (kind) {
    case PngKind::Rgb: return 3;
    case PngKind::Rgba: return 4;
    case PngKind::Indexed: return 1;
  }
  return 1;
}

// The rows as a zlib stream: zlib's best compression where the build has it.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw) {
#ifdef QUORVANE_HAVE_ZLIB
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  // A zlib stream has at least a header and a checksum, so an empty vector can't be mistaken for a
  // packed picture.
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return {};
  packed.resize(packedSize);
  return packed;
#else
  return StoredZlibStream(raw.data(), raw.size());
#endif
}

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t size) {
  static const std::array<uint32_t, 256> table = MakeCrcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::vector<uint8_t> StoredZlibStream(const uint8_t* data, size_t size) {
  constexpr size_t kBlock = 65535;          // the most a stored deflate block holds
  std::vector<uint8_t> out = {0x78, 0x01};  // deflate, 32 KiB window, no dictionary
  // Five bytes of header for each block, two for the stream's header and four for the checksum:
  // 70000 bytes make two blocks and 70016 bytes in all.
  out.reserve(size + size / kBlock * 5 + 11);
  size_t done = 0;
  // Runs once even for no data, since the stream needs a final block.
  do {
    const size_t n = std::min(kBlock, size - done);
    const bool last = done + n == size;
    out.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00: stored
    // Length and complement go low byte first, unlike the checksum: 4465 (0x1171) is written 71 11
    // 8E EE.
    out.push_back(static_cast<uint8_t>(n)), out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(~n)), out.push_back(static_cast<uint8_t>(~n >> 8));
    out.insert(out.end(), data + done, data + done + n);
    done += n;
  } while (done < size);
  uint32_t a = 1, b = 0;  // Adler-32
  for (size_t i = 0; i < size; ++i) {
    a = (a + data[i]) % 65521;
    b = (b + a) % 65521;
  }
  PutBig32(out, b << 16 | a);
  return out;
}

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
  const std::vector<uint8_t> packed = Deflate(raw);
  if (packed.empty()) return {};

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig32(header, static_cast<uint32_t>(width));
  PutBig32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, static_cast<uint8_t>(kind), 0, 0, 0});
  Chunk(png, "IHDR", header);
  // PNG wants the palette before the first IDAT.
  if (kind == PngKind::Indexed) Chunk(png, "PLTE", palette);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", {});
  return png;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, int* error) {
  // The errno of the call that failed, taken there: a later call (a close
  // after a failed write) may leave errno as anything.
  auto fail = [error](int e) {
    if (error) *error = e;
    return false;
  };
  const int fd = OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return fail(errno);
  for (size_t done = 0; done < bytes.size();) {
    // A write may take fewer bytes than asked, so the loop goes on from `done`.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      return fail(e);
    }
    done += static_cast<size_t>(n);
  }
  // Some systems report a delayed write error only here, so a failed close counts as a failed
  // write.
  if (::close(fd) != 0) return fail(errno);
  return true;
}

}  // namespace platform
