/*
 * Gives the text a final name only after all of it is written and synced, so no reader finds a
 * half-written file under that name.
 */
#include "platform/new_file.h"

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace platform {

std::optional<std::filesystem::path> WriteNewFile(
    const std::filesystem::path& folder, const std::string& pattern, const std::string& text,
    const std::function<std::optional<std::filesystem::path>(long long n)>& nameFor, std::string* why) {
  std::string temp = PathText(folder / pattern);
  const int fd = MakeTemporary(temp);
  if (fd < 0) {
    *why = std::strerror(errno);
    return std::nullopt;
  }
  size_t done = 0;
  // A write may take only part of the text, so the loop goes on from `done`; an interrupted call
  // is simply repeated.
  while (done < text.size()) {
    const auto n = ::write(fd, text.data() + done, static_cast<unsigned>(text.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // Kept now, before the calls below can overwrite errno.
  const int writeError = done == text.size() ? 0 : errno;
  SetFileMode(fd, 0644);
  const bool synced = SyncFile(fd) == 0;
  ::close(fd);
  std::optional<std::filesystem::path> made;
  if (writeError != 0 || !synced) {
    *why = std::strerror(writeError != 0 ? writeError : errno);
  } else {
    // Only a name already taken moves on to the next n; another link error would likely repeat, so
    // it ends the search.
    for (long long n = 1; !made; ++n) {
      const std::optional<std::filesystem::path> file = nameFor(n);
      if (!file) break;
      if (LinkNew(temp, PathText(*file)) == 0) {
        made = file;
      } else if (errno != EEXIST) {
        *why = std::strerror(errno);
        break;
      }
    }
  }
  RemoveFile(temp);
  return made;
}

}  // namespace platform
