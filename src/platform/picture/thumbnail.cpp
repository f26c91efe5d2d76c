// A slot's picture: the thumbnail, its PNG and the line of what the state holds.
#include "platform/picture/thumbnail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#ifdef QUORVANE_HAVE_ZLIB
#include <zlib.h>
#endif

#include "platform/files.h"
#include "platform/picture/png.h"
#include "platform/picture/textrender.h"

namespace platform {
using namespace ::host;
namespace {

constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
// Has to stay a string literal: DecodeSlotPicture compares one byte past its end, the literal's
// closing zero, with the zero that parts keyword and text in the chunk.
constexpr std::string_view kKeyword = "Quorvane";

// The mask keeps the result within a byte: 63 gives 255, while an unmasked 64 would give 259.
// Adding 31 rounds to the nearest, so 32 gives 130.
uint8_t Expand6To8(uint8_t v) { return static_cast<uint8_t>(((v & 63) * 255 + 31) / 63); }

// `rgb` of `w` x `h` pixels averaged down to the thumbnail: each output pixel
// the mean of the source's pixels it covers.
Thumbnail Shrink(const uint8_t* rgb, int w, int h) {
  Thumbnail t{kThumbnailWidth, kThumbnailHeight, {}};
  t.rgb.resize(static_cast<size_t>(t.width) * t.height * 3);
  for (int y = 0; y < t.height; ++y) {
    // Each range ends where the next begins when the source is at least as high as the thumbnail:
    // 10 rows shrunk to 4 are split as 0-1, 2-4, 5-6 and 7-9. The max keeps at least one row in
    // the range for a smaller source, so the division by `n` below never meets zero.
    const int y0 = y * h / t.height, y1 = std::max(y0 + 1, (y + 1) * h / t.height);
    for (int x = 0; x < t.width; ++x) {
      const int x0 = x * w / t.width, x1 = std::max(x0 + 1, (x + 1) * w / t.width);
      unsigned sum[3] = {0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 3; ++c) sum[c] += rgb[(static_cast<size_t>(sy) * w + sx) * 3 + c];
      const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      // Half of `n` is added to round the mean: a sum of 10 over 4 pixels gives 3, not 2.
      for (int c = 0; c < 3; ++c)
        t.rgb[(static_cast<size_t>(y) * t.width + x) * 3 + c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
    }
  }
  return t;
}

uint32_t Big32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The zlib stream `packed` inflated, when it is exactly `size` bytes.
std::optional<std::vector<uint8_t>> Inflate(const std::vector<uint8_t>& packed, size_t size) {
  std::vector<uint8_t> raw(size + 1);  // a byte more: a longer stream is found out
#ifdef QUORVANE_HAVE_ZLIB
  uLongf got = static_cast<uLongf>(raw.size());
  // `got` goes in as the room in `raw` and comes back as the length inflated. One byte too many
  // fits and fails the comparison; a still longer stream makes uncompress itself fail.
  if (uncompress(raw.data(), &got, packed.data(), static_cast<uLong>(packed.size())) != Z_OK || got != size)
    return std::nullopt;
#else
  // Without zlib (the page) the build reads what it writes itself: stored
  // blocks only (StoredZlibStream), each length checked by its complement and
  // the whole by the stream's Adler-32.
  const std::vector<uint8_t>& z = packed;
  // The first two bytes, read as one number, must be a multiple of 31 (0x7801 is 31 * 991), and
  // bit 5 of the second would announce a preset dictionary.
  if (z.size() < 6 || z[0] != 0x78 || ((z[0] << 8) | z[1]) % 31 != 0 || (z[1] & 0x20) != 0) return std::nullopt;
  size_t at = 2, got = 0;
  for (bool last = false; !last;) {
    // The block's first byte may only be 0 or 1, the stored type with or without the final flag;
    // the five bytes of its header must be there before they are read.
    if (at + 5 > z.size() || z[at] > 1) return std::nullopt;
    last = z[at] == 1;
    const size_t n = z[at + 1] | size_t{z[at + 2]} << 8, complement = z[at + 3] | size_t{z[at + 4]} << 8;
    at += 5;
    // These bounds come before the copy: the block must lie within `z`, and the output may not
    // pass `size`.
    if (n != (~complement & 0xFFFF) || n > z.size() - at || got + n > size) return std::nullopt;
    std::copy_n(z.begin() + static_cast<std::ptrdiff_t>(at), n, raw.begin() + static_cast<std::ptrdiff_t>(got));
    at += n, got += n;
  }
  uint32_t a = 1, b = 0;
  for (size_t i = 0; i < got; ++i) a = (a + raw[i]) % 65521, b = (b + a) % 65521;
  // The length test has to stay ahead of the checksum, as it proves that four bytes are left to
  // read. It also refuses anything after them.
  if (got != size || at + 4 != z.size() ||
      (uint32_t{z[at]} << 24 | uint32_t{z[at + 1]} << 16 | uint32_t{z[at + 2]} << 8 | z[at + 3]) != (b << 16 | a))
    return std::nullopt;
#endif
  raw.resize(size);
  return raw;
}

// The rows as the thumbnail, when `packed` inflates to exactly them, each
// unfiltered, as EncodePng writes them.
std::shared_ptr<const Thumbnail> Unpack(const std::vector<uint8_t>& packed, int width, int height) {
  const size_t row = static_cast<size_t>(width) * 3 + 1;
  const std::optional<std::vector<uint8_t>> raw = Inflate(packed, row * static_cast<size_t>(height));
  if (!raw) return nullptr;
  auto t = std::make_shared<Thumbnail>();
  t->width = width, t->height = height;
  t->rgb.reserve(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const uint8_t* r = raw->data() + static_cast<size_t>(y) * row;
    // Any other filter type would need the row's bytes rebuilt from their neighbours, which isn't
    // done here.
    if (r[0] != 0) return nullptr;
    t->rgb.insert(t->rgb.end(), r + 1, r + row);
  }
  return t;
}

}  // namespace

// Fields without a known value are left out, so Parse gives them their defaults again. A score of
// 0 is written but a level of 0 is not: level 3, score 0 and language 1 with no screen give
// "level=3 score=0 language=en".
std::string SlotHolds::Line() const {
  std::string line;
  auto add = [&](std::string_view key, const std::string& value) {
    if (!line.empty()) line += ' ';
    line.append(key).append("=").append(value);
  };
  if (!screen.empty()) add("screen", screen);
  if (level > 0) add("level", std::to_string(level));
  if (score >= 0) add("score", std::to_string(score));
  if (language == 0 || language == 1) add("language", language == 1 ? "en" : "fi");
  return line;
}

// Takes the words in any order. A word that is unknown, malformed or out of range is skipped and
// leaves its field as it was; of a repeated key the last valid value stays.
SlotHolds SlotHolds::Parse(std::string_view line) {
  SlotHolds h;
  auto number = [](std::string_view v, int64_t most) -> std::optional<int64_t> {
    int64_t n = 0;
    const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), n);
    // The digits must fill the whole value: "12x" fails on `end`, "-1" on the sign, and a number
    // too big for 64 bits on `error`.
    if (error != std::errc{} || end != v.data() + v.size() || n < 0 || n > most) return std::nullopt;
    return n;
  };
  while (!line.empty()) {
    const size_t space = line.find(' ');
    const std::string_view word = line.substr(0, space);
    // Two blanks in a row give an empty word, which has no '=' and is passed over.
    line = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    const size_t eq = word.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = word.substr(0, eq), value = word.substr(eq + 1);
    if (key == "screen" && !value.empty() && value.size() <= 16 &&
        std::all_of(value.begin(), value.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
      h.screen = std::string(value);
    if (key == "level")
      if (const auto n = number(value, 255); n && *n > 0) h.level = static_cast<int>(*n);
    if (key == "score")
      if (const auto n = number(value, 99'999'999'999)) h.score = *n;
    if (key == "language" && (value == "fi" || value == "en")) h.language = value == "en" ? 1 : 0;
  }
  return h;
}

Thumbnail MakeThumbnail(const Machine& m) {
  if (m.mode == 3) {
    std::vector<uint8_t> rgb(static_cast<size_t>(kTextPixelWidth) * kTextPixelHeight * 3);
    RenderTextScreen(m, rgb.data(), /*cursorOn=*/false);
    return Shrink(rgb.data(), kTextPixelWidth, kTextPixelHeight);
  }
  std::vector<uint8_t> rgb(static_cast<size_t>(320) * 200 * 3);
  // Each display byte is an index into the DAC, whose 6-bit components are widened here.
  for (size_t i = 0; i < size_t{320} * 200; ++i)
    for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = Expand6To8(m.dac[m.display[i]][c]);
  return Shrink(rgb.data(), 320, 200);
}

std::vector<uint8_t> EncodeSlotPicture(const Thumbnail& picture, const SlotHolds& holds) {
  std::vector<uint8_t> png = EncodePng(PngKind::Rgb, picture.width, picture.height, picture.rgb.data());
  if (png.empty()) return png;
  // The line goes after IHDR (8 bytes of signature, then 4 + 4 + 13 + 4).
  std::vector<uint8_t> chunk;
  const std::string text = holds.Line();
  chunk.reserve(12 + kKeyword.size() + 1 + text.size());
  // Counts keyword, zero and text, but not the type or the CRC: "level=3" gives 8 + 1 + 7 = 16 in
  // a chunk of 28 bytes.
  PutBig32(chunk, static_cast<uint32_t>(kKeyword.size() + 1 + text.size()));
  constexpr std::string_view kType = "tEXt";
  chunk.insert(chunk.end(), kType.begin(), kType.end());
  chunk.insert(chunk.end(), kKeyword.begin(), kKeyword.end());
  chunk.push_back(0);
  chunk.insert(chunk.end(), text.begin(), text.end());
  // Skips the four length bytes, which the CRC doesn't cover.
  PutBig32(chunk, Crc32(chunk.data() + 4, chunk.size() - 4));
  png.insert(png.begin() + 33, chunk.begin(), chunk.end());
  return png;
}

// Only a final ".txt" is replaced: "a.txt" gives "a.png", but "a.sav" gives "a.sav.png".
std::string SlotPictureFile(const std::string& slot) {
  const std::string_view txt = ".txt";
  const std::string stem = slot.ends_with(txt) ? slot.substr(0, slot.size() - txt.size()) : slot;
  return stem + ".png";
}

// Walks the chunks until IEND or the first damaged one. What was read before the damage is kept,
// so `holds` can be filled while `picture` stays null.
SlotPicture DecodeSlotPicture(std::string_view bytes) {
  SlotPicture out;
  if (!bytes.starts_with(kSignature)) return out;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t at = kSignature.size();
  int width = 0, height = 0;
  bool header = false, ended = false;
  std::vector<uint8_t> packed;
  // Twelve bytes are the smallest chunk: length, type and CRC with no data. The condition also
  // keeps the subtraction below from wrapping around.
  while (at + 12 <= bytes.size()) {
    const uint32_t length = Big32(p + at);
    if (length > bytes.size() - at - 12) break;  // cut short
    const uint8_t* type = p + at + 4;
    const uint8_t* data = type + 4;
    if (Crc32(type, length + 4) != Big32(data + length)) break;
    at += 12 + length;
    if (std::memcmp(type, "IHDR", 4) == 0 && length == 13) {
      // A size of 2^31 or more turns negative in the cast and fails the test for `> 0`. The upper
      // limits keep what Unpack allocates small, at most 200 rows of 961 bytes.
      width = static_cast<int>(Big32(data)), height = static_cast<int>(Big32(data + 4));
      // 8-bit RGB, deflate, no filter method but the one, not interlaced: as written here.
      header = data[8] == 8 && data[9] == 2 && data[10] == 0 && data[11] == 0 && data[12] == 0 && width > 0 &&
               height > 0 && width <= 320 && height <= 200;
    } else if (std::memcmp(type, "tEXt", 4) == 0 && length > kKeyword.size() &&
               std::string_view(reinterpret_cast<const char*>(data), kKeyword.size() + 1) ==
                   std::string_view(kKeyword.data(), kKeyword.size() + 1)) {
      out.holds = SlotHolds::Parse(
          std::string_view(reinterpret_cast<const char*>(data) + kKeyword.size() + 1, length - kKeyword.size() - 1));
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      // The pixel data may be spread over several IDAT chunks, which together form one zlib
      // stream.
      packed.insert(packed.end(), data, data + length);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      ended = true;
      break;
    }
  }
  if (header && ended && !packed.empty()) out.picture = Unpack(packed, width, height);
  return out;
}

SlotPicture ReadSlotPicture(const std::string& file) {
  // Never waits on a FIFO or a device put there: a regular file only, and no more than the limit.
  const int fd = OpenFile(file, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {};
  struct stat st {};
  std::string bytes;
  // Checks the opened descriptor, not the path, so the file tested is the one read.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    char piece[65536];
    // Stops once the limit is passed, by at most one piece, which is enough for the test after the
    // loop to refuse the file.
    while (bytes.size() <= kMaxSlotPictureBytes) {
      const ssize_t n = ::read(fd, piece, sizeof piece);
      if (n < 0 && errno == EINTR) continue;
      // A read error ends the loop like the end of the file; DecodeSlotPicture then judges the
      // bytes that did arrive.
      if (n <= 0) break;
      bytes.append(piece, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  if (bytes.size() > kMaxSlotPictureBytes) return {};
  return DecodeSlotPicture(bytes);
}

}  // namespace platform
