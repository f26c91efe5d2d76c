// The file calls on Windows: every name goes to the wide (UTF-16) calls, so
// that any folder name works whatever the system's code page; every file is
// opened binary and not inheritable; and a file we open may be renamed or
// removed while it is open (FILE_SHARE_DELETE), which the replacement of an
// output that goes on being written needs (replace_file.cpp).
#include "platform/files.h"

#include <windows.h>

// After windows.h, which it needs.
#include <shellapi.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/windows/wide.h"

namespace platform {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int n =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int n =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string narrow(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n, nullptr, nullptr);
  return narrow;
}

int ErrnoOf(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    default: return EIO;
  }
}

namespace {

// A name that is no UTF-8 names no file.
bool ToWide(const std::string& path, std::wstring& wide) {
  wide = Wide(path);
  if (wide.empty()) {
    errno = ENOENT;
    return false;
  }
  return true;
}

}  // namespace

const char* NullDevice() { return "NUL"; }

int OpenFile(const std::string& path, int flags, int mode) {
  std::wstring wide;
  if (!ToWide(path, wide)) return -1;
  DWORD access = 0;
  switch (flags & O_ACCMODE) {
    case O_RDONLY: access = GENERIC_READ; break;
    case O_WRONLY: access = GENERIC_WRITE; break;
    default: access = GENERIC_READ | GENERIC_WRITE; break;
  }
  DWORD disposition = OPEN_EXISTING;
  if ((flags & O_CREAT) && (flags & O_EXCL))
    disposition = CREATE_NEW;
  else if ((flags & O_CREAT) && (flags & O_TRUNC))
    disposition = CREATE_ALWAYS;
  else if (flags & O_CREAT)
    disposition = OPEN_ALWAYS;
  else if (flags & O_TRUNC)
    disposition = TRUNCATE_EXISTING;
  const DWORD attributes = (flags & O_CREAT) && !(mode & 0200) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  HANDLE h = ::CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           disposition, attributes, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // A folder opened as a file: POSIX says so by its own name.
    const DWORD is = ::GetFileAttributesW(wide.c_str());
    errno = error == ERROR_ACCESS_DENIED && is != INVALID_FILE_ATTRIBUTES && (is & FILE_ATTRIBUTE_DIRECTORY)
                ? EISDIR
                : ErrnoOf(error);
    return -1;
  }
  int crt = _O_BINARY;
  if ((flags & O_ACCMODE) == O_RDONLY) crt |= _O_RDONLY;
  if (flags & O_APPEND) crt |= _O_APPEND;
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), crt);
  if (fd < 0) {
    ::CloseHandle(h);
    errno = EMFILE;
  }
  return fd;
}

std::FILE* OpenStream(const std::string& path, const char* mode) {
  std::wstring wide;
  if (!ToWide(path, wide)) return nullptr;
  // b: binary; N: not inherited.
  const std::wstring how = Wide(mode) + L"bN";
  return ::_wfopen(wide.c_str(), how.c_str());
}

int StatPath(const std::string& path, struct stat* st) {
  std::wstring wide;
  if (!ToWide(path, wide)) return -1;
  // The C runtime refuses a folder's name with a separator at its end.
  while (wide.size() > 3 && (wide.back() == L'\\' || wide.back() == L'/')) wide.pop_back();
  return ::_wstat64(wide.c_str(), st);
}

int StatLink(const std::string& path, struct stat* st) { return StatPath(path, st); }

int RemoveFile(const std::string& path) {
  std::wstring wide;
  if (!ToWide(path, wide)) return -1;
  if (::DeleteFileW(wide.c_str())) return 0;
  errno = ErrnoOf(::GetLastError());
  return -1;
}

int FolderRefusal(const std::string& folder) {
  std::wstring wide;
  if (!ToWide(folder.empty() ? "." : folder, wide)) return errno;
  const DWORD is = ::GetFileAttributesW(wide.c_str());
  if (is == INVALID_FILE_ATTRIBUTES) return ErrnoOf(::GetLastError());
  // Windows keeps no write bit on a folder; what it refuses, the file's creation says.
  return is & FILE_ATTRIBUTE_DIRECTORY ? 0 : ENOTDIR;
}

int SyncFile(int fd) { return ::_commit(fd); }
int SetFileMode(int, int) { return 0; }

// NTFS keeps a rename in its journal; a folder has no flush of its own.
void SyncFolder(const std::string&) {}

int LinkNew(const std::string& from, const std::string& file) {
  std::wstring source, target;
  if (!ToWide(from, source) || !ToWide(file, target)) return -1;
  if (::CreateHardLinkW(target.c_str(), source.c_str(), nullptr)) return 0;
  const DWORD error = ::GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    errno = EEXIST;
    return -1;
  }
  // A file system without hard links (FAT, some network shares): a rename
  // without MOVEFILE_REPLACE_EXISTING also never replaces a file.
  if (::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
  errno = ErrnoOf(::GetLastError());
  return -1;
}

int MakeTemporary(std::string& pattern) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  if (pattern.size() < 6 || pattern.compare(pattern.size() - 6, 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return -1;
  }
  unsigned long long seed = ::GetTickCount64() ^ (static_cast<unsigned long long>(::GetCurrentProcessId()) << 32);
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = pattern.size() - 6; i < pattern.size(); ++i) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      pattern[i] = kLetters[(seed >> 33) % (sizeof kLetters - 1)];
    }
    const int fd = OpenFile(pattern, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool TryLockStream(std::FILE*) { return false; }
void UnlockStream(std::FILE*) {}

bool IsAbsolutePath(const std::string& path) {
  auto separator = [](char c) { return c == '/' || c == '\\'; };
  if (!path.empty() && separator(path[0])) return true;  // \\server\share\…, or the current drive's root
  const bool letter = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return letter && path[1] == ':' && separator(path[2]);
}

std::string PathText(const std::filesystem::path& path) { return Narrow(path.wstring()); }
std::filesystem::path PathOf(const std::string& text) { return std::filesystem::path(Wide(text)); }

std::filesystem::path ExecutableFile() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return {};
    if (n < name.size()) return std::filesystem::path(name.substr(0, n));
    name.resize(name.size() * 2);
  }
}

void Utf8Arguments(int& argc, char**& argv) {
  int n = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  if (!wide) return;
  // For the whole run: getopt keeps pointers into them.
  static std::vector<std::string> texts;
  static std::vector<char*> pointers;
  texts.clear();
  for (int i = 0; i < n; ++i) texts.push_back(Narrow(wide[i]));
  ::LocalFree(wide);
  pointers.clear();
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  argc = n;
  argv = pointers.data();
}

}  // namespace platform
