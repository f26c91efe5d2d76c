/*
 * Thin POSIX wrappers for files, folders, stream locks and paths. Those returning int pass on the
 * system call's result, with errno set on failure, except FolderRefusal, which returns the errno
 * itself.
 */
#include "platform/files.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace platform {

int OpenFile(const std::string& path, int flags, int mode) { return ::open(path.c_str(), flags | O_CLOEXEC, mode); }

const char* NullDevice() { return "/dev/null"; }

std::FILE* OpenStream(const std::string& path, const char* mode) {
  std::string m(mode);
  m += "e";  // close-on-exec
  return std::fopen(path.c_str(), m.c_str());
}

int StatPath(const std::string& path, struct stat* st) { return ::stat(path.c_str(), st); }
int StatLink(const std::string& path, struct stat* st) { return ::lstat(path.c_str(), st); }
int RemoveFile(const std::string& path) { return ::unlink(path.c_str()); }

// Making or renaming an entry needs both write and search permission on the folder. Empty means
// the current folder, which is what parent_path() gives for a bare file name.
int FolderRefusal(const std::string& folder) {
  return ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

int SyncFile(int fd) { return ::fsync(fd); }
int SetFileMode(int fd, int mode) { return ::fchmod(fd, static_cast<mode_t>(mode)); }

// Flushes the folder's entries, so that a rename in it lasts through a crash; failures are
// ignored.
void SyncFolder(const std::string& folder) {
  if (const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// Fails with EEXIST when `file` exists, where a rename would replace it.
int LinkNew(const std::string& from, const std::string& file) { return ::link(from.c_str(), file.c_str()); }

// The pattern must end in "XXXXXX", which is overwritten in place with the name made.
int MakeTemporary(std::string& pattern) { return ::mkostemp(pattern.data(), O_CLOEXEC); }

bool TryLockStream(std::FILE* stream) { return ::ftrylockfile(stream) == 0; }
void UnlockStream(std::FILE* stream) { ::funlockfile(stream); }

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string PathText(const std::filesystem::path& path) { return path.string(); }
std::filesystem::path PathOf(const std::string& text) { return text; }

std::filesystem::path ExecutableFile() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec);
}

void Utf8Arguments(int&, char**&) {}

}  // namespace platform
