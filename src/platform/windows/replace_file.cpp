// The replacement of a player's file on Windows. The new file is made beside
// the old one, opened with the right to rename it, and put in the old one's
// place by a rename through its own handle while the run still writes to it
// (a rename by name fails on Windows over a file that is open), or by
// MoveFileExW once it is closed. Either replaces the old file whole or leaves
// it as it was, and leaves nothing else behind. ReplaceFileW is not used: it
// leaves a file of its own beside the old one when it fails. Windows has no
// links of the POSIX kind to follow and no owners to keep.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/replace_file.h"
#include "platform/windows/wide.h"

namespace platform {

std::string FinalTarget(const std::string& path) { return path; }

int WriteRefusal(const std::string& file, const struct stat& st) {
  // The read-only attribute is the player's "don't write this".
  return (st.st_mode & _S_IWRITE) == 0 ? EACCES : 0;
}

int CreateReplacement(const std::string& file, const struct stat* st, Replacement& r, std::string* problem) {
  r.file = file;
  r.temporary = file + ".tmp." + std::to_string(::GetCurrentProcessId());
  RemoveFile(r.temporary);  // one left by a process that had our id and crashed
  int error = 0;
  const std::wstring wide = Wide(r.temporary);
  HANDLE h = wide.empty() ? INVALID_HANDLE_VALUE
                          : ::CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = wide.empty() ? ENOENT : ErrnoOf(::GetLastError());
  } else if ((r.fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY)) < 0) {
    ::CloseHandle(h);
    error = EMFILE;
  }
  if (error != 0) {
    if (problem) *problem = "can't write in the folder of " + file + ": " + std::strerror(error);
    if (r.fd < 0 && h != INVALID_HANDLE_VALUE) RemoveFile(r.temporary);
    r.temporary.clear();
    return error;
  }
  (void)st;  // no owner or mode to give it: the folder's permissions are the file's
  return 0;
}

int CommitReplacement(Replacement& r) {
  const std::wstring temporary = Wide(r.temporary), file = Wide(r.file);
  if (temporary.empty() || file.empty()) return ENOENT;
  bool done = false;
  if (r.fd >= 0) {
    // FILE_RENAME_INFO ends in the new name, in place.
    std::vector<unsigned char> info(sizeof(FILE_RENAME_INFO) + file.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(info.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(file.size() * sizeof(wchar_t));
    std::wmemcpy(rename->FileName, file.c_str(), file.size() + 1);
    HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(r.fd));
    done = ::SetFileInformationByHandle(h, FileRenameInfo, rename, static_cast<DWORD>(info.size())) != 0;
  } else {
    done = ::MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  if (!done) return ErrnoOf(::GetLastError());
  r.temporary.clear();
  return 0;
}
void DiscardReplacement(Replacement& r) {
  if (r.fd >= 0) ::close(r.fd);
  r.fd = -1;
  if (!r.temporary.empty()) RemoveFile(r.temporary);
  r.temporary.clear();
}

}  // namespace platform
