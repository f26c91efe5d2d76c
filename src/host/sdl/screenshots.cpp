/*
 * Picks the folder for screenshots and claims a free numbered name in it, leaving an empty file
 * for the caller to fill.
 */
#include "host/sdl/screenshots.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace host::sdl {

std::filesystem::path ScreenshotDirectory() {
  namespace fs = std::filesystem;
  const char* data = std::getenv("XDG_DATA_HOME");
  fs::path base;
  // The XDG rule: a relative XDG_DATA_HOME is to be ignored.
  if (data && *data && fs::path(data).is_absolute()) {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home && *home ? home : ".") / ".local" / "share";
  }
  return base / "quorvane" / "screenshots";
}

std::optional<std::filesystem::path> ReserveScreenshot(const std::filesystem::path& directory) {
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  // One past the highest number there, so that the names sort in the order taken.
  int highest = 0;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
    const std::string name = entry.path().filename().string();
    int n = 0;
    char tail = 0;
    // quorvane-0007.png gives n = 7. The g is read with %c because sscanf doesn't report whether
    // literal text after the last conversion matched; the suffix check drops names such as
    // quorvane-0007.png.bak.
    if (std::sscanf(name.c_str(), "quorvane-%d.pn%c", &n, &tail) == 2 && tail == 'g' &&
        name.size() >= 17 && name.compare(name.size() - 4, 4, ".png") == 0 && n > highest)
      highest = n;
  }
  for (int n = highest + 1; n < highest + 1000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "quorvane-%04d.png", n);
    std::filesystem::path file = directory / name;
    // O_EXCL makes the test and the creation one step, so two processes can't claim the same name.
    // A taken name moves on to the next number; other errors give up.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return file;
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace host::sdl
