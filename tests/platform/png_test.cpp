// The zlib-free pieces of the PNG writer (what the browser build writes with),
// checked against zlib itself.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "platform/picture/png.h"

namespace platform {
namespace {

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> bytes(n);
  uint32_t x = 12345;
  for (auto& b : bytes) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 16);
  return bytes;
}

TEST(PngWithoutZlib, StoredStreamsInflateToTheirInputAcrossBlockBoundaries) {
  // Empty, one byte, exactly one full stored block, one past it, and a
  // screenshot's worth of rows (several blocks, a short last one).
  for (size_t n : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{200 * 321}}) {
    const std::vector<uint8_t> input = Pattern(n);
    const std::vector<uint8_t> stream = StoredZlibStream(input.data(), input.size());
    std::vector<uint8_t> output(n + 1);
    uLongf outSize = static_cast<uLongf>(output.size());
    ASSERT_EQ(uncompress(output.data(), &outSize, stream.data(), static_cast<uLong>(stream.size())), Z_OK)
        << n << " bytes";
    output.resize(outSize);
    EXPECT_EQ(output, input) << n << " bytes";
  }
}

TEST(PngWithoutZlib, ChunkChecksumIsZlibsCrc32) {
  for (size_t n : {size_t{0}, size_t{4}, size_t{4096}}) {
    const std::vector<uint8_t> input = Pattern(n);
    EXPECT_EQ(Crc32(input.data(), input.size()),
              static_cast<uint32_t>(crc32(0L, input.data(), static_cast<uInt>(input.size()))))
        << n << " bytes";
  }
  const uint8_t iend[] = {'I', 'E', 'N', 'D'};
  EXPECT_EQ(Crc32(iend, 4), 0xAE426082u);  // every PNG ends with these four bytes
}

}  // namespace
}  // namespace platform
