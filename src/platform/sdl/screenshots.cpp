#include "platform/sdl/screenshots.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/live/settings.h"

namespace platform::sdl {
using namespace ::host;

std::filesystem::path ScreenshotDirectory() { return DataHome() / "screenshots"; }

std::optional<std::filesystem::path> ReserveScreenshot(const std::filesystem::path& directory) {
  // The folder's own fault (a read-only file system, no permission) is the
  // cause to tell, not what the calls in a missing folder say after it.
  std::error_code ec;
  if (!std::filesystem::create_directories(directory, ec) && ec) {
    errno = ec.value();
    return std::nullopt;
  }
  // One past the highest number there, so that the names sort in the order
  // taken. A number too long to count on (more than 18 digits) is no shot of
  // ours to follow.
  long long highest = 0;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
    const std::string name = PathText(entry.path().filename());
    constexpr std::string_view kStem = "quorvane-", kType = ".png";
    if (name.size() < kStem.size() + 4 + kType.size() || name.size() > kStem.size() + 18 + kType.size() ||
        name.compare(0, kStem.size(), kStem) != 0 || name.compare(name.size() - kType.size(), kType.size(), kType) != 0)
      continue;
    const char* first = name.data() + kStem.size();
    const char* last = name.data() + name.size() - kType.size();
    long long n = 0;
    const auto [end, error] = std::from_chars(first, last, n);
    if (error == std::errc{} && end == last && *first != '-' && *first != '+' && n > highest) highest = n;
  }
  for (long long n = highest + 1; n < highest + 1000; ++n) {
    char name[40];
    std::snprintf(name, sizeof name, "quorvane-%04lld.png", n);
    std::filesystem::path file = directory / name;
    const int fd = OpenFile(PathText(file), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
      ::close(fd);
      return file;
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

std::string TakeScreenshot(std::filesystem::path* saved) {
  const std::filesystem::path dir = ScreenshotDirectory();
  errno = 0;
  std::optional<std::filesystem::path> file = ReserveScreenshot(dir);
  int error = 0;
  if (!file)
    error = errno != 0 ? errno : EIO;
  else if (!WriteScreenshot(PathText(*file), &error) && error == 0)
    error = EIO;
  if (error != 0) {
    const std::string reason = std::strerror(error);
    std::fprintf(stderr, "quorvane: can't save a screenshot in %s: %s\n", PathText(dir).c_str(), reason.c_str());
    std::error_code ec;
    if (file) std::filesystem::remove(*file, ec);
    return "Screenshot failed: " + reason;
  }
  std::fprintf(stderr, "quorvane: screenshot %s (tick %llu)\n", PathText(*file).c_str(),
               static_cast<unsigned long long>(Tick()));
  if (saved) *saved = *file;
  return "Screenshot " + PathText(file->filename()) + " saved";
}

}  // namespace platform::sdl
