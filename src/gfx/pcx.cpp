// The PCX picture loader: the palette from the file's last 768 bytes, the
// run-length pixels from offset 128. No header field is read: every picture of
// the game is 320x200, one 8-bit plane, and the loader assumes it.
#include "gfx/pcx.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/host.h"

namespace gfx {

namespace {

constexpr long kPaletteBytes = 768;
constexpr long kEncodedOffset = 128;
constexpr size_t kInputBufferBytes = 65535;  // one block read; a longer picture is cut here

// The open file, closed however the call ends (a runtime error unwinds through it).
class PictureFile {
 public:
  explicit PictureFile(std::FILE* file) : file_(file) {}
  ~PictureFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;
  std::FILE* get() const { return file_; }
  void Close() {
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) host::RuntimeError(100, "can't close a picture file");
  }

 private:
  std::FILE* file_;
};

// The input buffer, given back however the call ends.
class InputBuffer {
 public:
  InputBuffer() : bytes_(static_cast<uint8_t*>(host::AllocateBlock(kInputBufferBytes))) {
    if (bytes_ == nullptr) host::RuntimeError(203, "out of memory for the picture buffer");
  }
  ~InputBuffer() { host::FreeBlock(bytes_); }
  InputBuffer(const InputBuffer&) = delete;
  InputBuffer& operator=(const InputBuffer&) = delete;
  uint8_t* get() const { return bytes_; }

 private:
  uint8_t* bytes_;
};

// A missing picture ends the program in text mode with the name as the caller
// spelled it. The program may be in the middle of a game with its own keyboard
// handler installed; the BIOS gets the key line back first so that the keyboard
// works after we are gone.
[[noreturn]] void CantFind(std::string_view fileName) {
  SetVideoMode(3);
  host::TextWrite("Can't find " + std::string(fileName));
  host::TextNewLine();
  if (host::GetKeyVector() != nullptr) host::SetKeyVector(nullptr);
  host::ExitMissingDataFile(fileName);
}

std::FILE* OpenPicture(std::string_view fileName) {
  // DOS refuses to open a directory as a file; so does OpenDataFile.
  std::FILE* file = host::OpenDataFile(fileName);
  if (file == nullptr) CantFind(fileName);
  return file;
}

// The last 768 bytes, whatever precedes them (the marker byte 12 is not
// checked), each component shifted from 8 bits to the DAC's 6, written straight
// to the DAC: no retrace wait, the colours change at once on what is shown.
void LoadPalette(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) host::RuntimeError(100, "can't take the size of a picture file");
  const long size = std::ftell(file);
  if (size < 0) host::RuntimeError(100, "can't take the size of a picture file");
  if (size < kPaletteBytes) host::RuntimeError(100, "picture file too short for its palette");
  uint8_t table[kPaletteBytes];
  if (std::fseek(file, size - kPaletteBytes, SEEK_SET) != 0 ||
      std::fread(table, 1, sizeof table, file) != sizeof table) {
    host::RuntimeError(100, "can't read a picture's palette");
  }
  for (int i = 0; i < 256; ++i) {
    host::SetDacEntry(static_cast<uint8_t>(i), table[3 * i] >> 2, table[3 * i + 1] >> 2, table[3 * i + 2] >> 2);
  }
}

}  // namespace

size_t DecodePcxPixels(const uint8_t* encoded, size_t size, uint8_t* pixels) {
  constexpr size_t kPixels = kPageBytes;
  size_t in = 0, out = 0;
  // While 64 bytes (a run's longest count is 63) fit in the page and a run's
  // two bytes are there to read, a short run is stored as 8 bytes and a longer
  // one as 64: what lies past its count is written over by the pixels that
  // follow it, or by the zero fill below, so the page ends up the same.
  constexpr size_t kLongStore = 64;
  while (out <= kPixels - kLongStore && in + 1 < size) {
    const uint8_t c = encoded[in];
    if (c < 192) {
      pixels[out++] = c;
      ++in;
      continue;
    }
    const uint8_t value = encoded[in + 1];
    const size_t count = c & 63u;
    if (count <= 8) {
      const uint64_t word = value * 0x0101010101010101ull;
      std::memcpy(pixels + out, &word, sizeof word);
    } else {
      std::memset(pixels + out, value, kLongStore);
    }
    out += count;
    in += 2;
  }
  // The rest, a byte at a time.
  while (out < kPixels && in < size) {
    const uint8_t c = encoded[in++];
    if (c < 192) {
      pixels[out++] = c;
      continue;
    }
    if (in == size) break;  // a run whose value byte was never read covers nothing
    const uint8_t value = encoded[in++];
    // A count of 0 writes nothing but has still used up its value byte; a run
    // that would pass the page's end stops at its last byte.
    const size_t count = std::min<size_t>(c & 63u, kPixels - out);
    std::memset(pixels + out, value, count);
    out += count;
  }
  // Data that run out before the page is full: the rest of the page becomes
  // colour 0, as if the unread part of the input buffer held zero bytes (each
  // one a single pixel of colour 0). The loader on DOS went on decoding
  // whatever stale memory lay there; we make it deterministic instead.
  std::memset(pixels + out, 0, kPixels - out);
  return out;
}

void LoadPcxPalette(std::string_view fileName) {
  PictureFile file(OpenPicture(fileName));
  LoadPalette(file.get());
  file.Close();
}

void LoadPcx(std::string_view fileName, PageHandle page) {
  // On DOS the loader first gave up silently when fewer than 65535 bytes of heap
  // were free in total. The host keeps no such total short of asking for the
  // block itself, so here that check never fails and is left out; a buffer that
  // can't be had is runtime error 203, as on DOS when the free heap was enough
  // in total but not in one piece.
  PictureFile file(OpenPicture(fileName));
  LoadPalette(file.get());

  InputBuffer buffer;
  if (std::fseek(file.get(), kEncodedOffset, SEEK_SET) != 0) host::RuntimeError(100, "can't position a picture file");
  // A short file gives fewer bytes, which is no error; the decoder stops where they end.
  const size_t bytesRead = std::fread(buffer.get(), 1, kInputBufferBytes, file.get());
  if (std::ferror(file.get())) host::RuntimeError(100, "can't read a picture file");
  file.Close();

  // Interrupts were masked for the decoding on DOS; nothing can interrupt it here.
  if (uint8_t* pixels = PageMemory(page)) DecodePcxPixels(buffer.get(), bytesRead, pixels);
}

}  // namespace gfx
