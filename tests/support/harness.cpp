/*
 * Helpers for running a program under test and reading back what it leaves behind. One path resets
 * the machine inside the test's own process and turns a thrown exit into a return value. The other
 * fills a temporary directory with data and a script, then hands its arguments to RunCommandLine.
 * ReadIndexedPng decodes a picture from such a run into palette indices, with zlib for the
 * inflating and no image library.
 */
#include "support/harness.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include <zlib.h>

#include "gfx/screen.h"
#include "platform/headless/headless.h"
#include "platform/session/script.h"

namespace fs = std::filesystem;

namespace support {

void FreshMachine(const std::string& script, const std::string& dataDir) {
  platform::Config config;
  config.dataDir = dataDir;
  config.startDir = fs::current_path().string();
  if (!script.empty()) {
    config.script = platform::ParseScript(script, "test-script");
  }
  // Clock and language come from the script, so they are set before the restart takes the config;
  // with no script they keep the defaults of config.script.
  config.clock = config.script.clock;
  config.language = config.script.language;
  platform::RestartHeadless(config);
  gfx::InitGraphics();
  gfx::ReleaseDrawPage();
  gfx::ReleaseBackgroundPage();
  gfx::AllocateDrawPage();
  gfx::AllocateBackgroundPage();
}

int ExitCodeOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const host::ProcessExit& e) {
    return e.code;
  }
  return -1;
}

TempDir::TempDir() {
  std::random_device rd;
  for (;;) {
    path = fs::temp_directory_path() / ("quorvane-test-" + std::to_string(rd()));
    // False means the name is already taken, so another number is drawn; other errors throw.
    if (fs::create_directory(path)) break;
  }
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  fs::remove_all(path, ec);
}

// Read afresh on each call, so a test can change the variable between runs. An empty value counts
// as unset.
static fs::path FromEnv(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? fs::path(v) : fs::path(fallback);
}

fs::path SourceDir() { return FromEnv("QUORVANE_SOURCE", QUORVANE_SOURCE_DEFAULT); }
fs::path DataSetDir() { return FromEnv("QUORVANE_DATA", QUORVANE_DATA_DEFAULT); }
fs::path QuorvaneBin() { return FromEnv("QUORVANE_BIN", QUORVANE_BIN_DEFAULT); }

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void PutDataSet(const RunOptions& options, const TempDir& dir) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(DataSetDir(), ec))
    fs::copy(entry.path(), dir.path / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
  // Removal comes before replacement, so a name in both lists ends up present with the given
  // bytes.
  for (const auto& name : options.remove) fs::remove(dir.path / name, ec);
  for (const auto& [name, bytes] : options.replace) std::ofstream(dir.path / name, std::ios::binary) << bytes;
}

Run RunQuorvane(const std::string& script, const RunOptions& options, const TempDir& dir) {
  PutDataSet(options, dir);
  std::ofstream(dir.path / "script.txt") << script;

  std::vector<std::string> args = {"--headless", "--input", "script.txt", "--data-dir", dir.path.string()};
  args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());
  return RunCommandLine(args, dir);
}

std::optional<IndexedImage> ReadIndexedPng(const fs::path& file) {
  std::string data = ReadFile(file);
  if (data.size() < 8 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return std::nullopt;
  IndexedImage image;
  std::string idat;
  size_t at = 8;
  auto big32 = [&](size_t p) {
    return static_cast<uint32_t>(static_cast<uint8_t>(data[p]) << 24 | static_cast<uint8_t>(data[p + 1]) << 16 |
                                 static_cast<uint8_t>(data[p + 2]) << 8 | static_cast<uint8_t>(data[p + 3]));
  };
  int colourType = -1;
  // A chunk is length, type, body and CRC: 12 bytes plus the body. A 13-byte IHDR at 8 puts the
  // next chunk at 33.
  while (at + 8 <= data.size()) {
    uint32_t length = big32(at);
    std::string type = data.substr(at + 4, 4);
    if (at + 12 + length > data.size()) return std::nullopt;
    std::string body = data.substr(at + 8, length);
    if (type == "IHDR") {
      image.width = static_cast<int>(big32(at + 8));
      image.height = static_cast<int>(big32(at + 12));
      colourType = static_cast<uint8_t>(body[9]);
    } else if (type == "PLTE") {
      image.palette.assign(body.begin(), body.end());
    } else if (type == "IDAT") {
      // One zlib stream may be split over several IDAT chunks, so it is joined before inflating.
      idat += body;
    }
    at += 12 + length;
  }
  if (colourType != 3) return std::nullopt;
  // Each row has a filter byte before its pixels: 320x200 inflates to 321 * 200 = 64200 bytes, and
  // row 1's pixels start at 322.
  std::vector<uint8_t> raw(static_cast<size_t>(image.height) * (image.width + 1));
  uLongf rawSize = raw.size();
  if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(idat.data()), idat.size()) != Z_OK)
    return std::nullopt;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    if (raw[static_cast<size_t>(y) * (image.width + 1)] != 0) return std::nullopt;  // we write filter 0 only
    std::memcpy(&image.pixels[static_cast<size_t>(y) * image.width],
                &raw[static_cast<size_t>(y) * (image.width + 1) + 1], image.width);
  }
  return image;
}

}  // namespace support
