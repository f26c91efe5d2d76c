// The replacement of a player's file on Windows. The new file is made beside
// the old one, opened so that it may be renamed while open (files.cpp), and
// put in the old one's place by ReplaceFileW, which keeps the old file's
// attributes and security; a rename would fail over a file that is open.
// Windows has no links of the POSIX kind to follow and no owners to keep.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/session/replace_file.h"
#include "platform/windows/wide.h"

namespace host {

std::string FinalTarget(const std::string& path) { return path; }

int WriteRefusal(const std::string& file, const struct stat& st) {
  // The read-only attribute is the player's "don't write this".
  return (st.st_mode & _S_IWRITE) == 0 ? EACCES : 0;
}

int CreateReplacement(const std::string& file, const struct stat* st, Replacement& r, std::string* problem) {
  r.file = file;
  r.temporary = file + ".tmp." + std::to_string(::GetCurrentProcessId());
  RemoveFile(r.temporary);  // one left by a process that had our id and crashed
  r.fd = OpenFile(r.temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (r.fd < 0) {
    const int error = errno;
    if (problem) *problem = "can't write in the folder of " + file + ": " + std::strerror(error);
    r.temporary.clear();
    return error;
  }
  return 0;
}

int CommitReplacement(Replacement& r) {
  const std::wstring temporary = Wide(r.temporary), file = Wide(r.file);
  if (temporary.empty() || file.empty()) return ENOENT;
  bool done =
      ::ReplaceFileW(file.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
  DWORD error = done ? 0 : ::GetLastError();
  // No file to replace yet (the first save), or one ReplaceFileW can't take
  // the place of: a rename over it, which fails rather than leave a part.
  if (!done &&
      (error == ERROR_FILE_NOT_FOUND || error == ERROR_UNABLE_TO_REMOVE_REPLACED ||
       error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_INVALID_PARAMETER || error == ERROR_ACCESS_DENIED)) {
    done = ::MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!done) error = ::GetLastError();
  }
  if (!done) return ErrnoOf(error);
  r.temporary.clear();
  return 0;
}

void DiscardReplacement(Replacement& r) {
  if (r.fd >= 0) ::close(r.fd);
  r.fd = -1;
  if (!r.temporary.empty()) RemoveFile(r.temporary);
  r.temporary.clear();
}

}  // namespace host
