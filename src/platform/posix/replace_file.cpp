#include "platform/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/files.h"

namespace platform {

std::string FinalTarget(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path at(path);
  for (int hops = 0; hops < 40; ++hops) {  // the kernel's own bound on a chain
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at.string();  // a file, or none yet
    std::string link(static_cast<size_t>(st.st_size) + 1, '\0');
    const ssize_t n = ::readlink(at.c_str(), link.data(), link.size());
    if (n < 0) return {};
    link.resize(static_cast<size_t>(n));
    at = at.parent_path() / fs::path(link);  // a relative link is relative to its own folder
  }
  errno = ELOOP;
  return {};
}

int WriteRefusal(const std::string& file, const struct stat& st) {
  // The write bits are asked first: as root, access() says yes to a file the
  // player marked read-only.
  if ((st.st_mode & 0222) == 0) return EACCES;
  return ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

int CreateReplacement(const std::string& file, const struct stat* st, Replacement& r, std::string* problem) {
  r.file = file;
  r.temporary = file + ".tmp." + std::to_string(getpid());
  ::unlink(r.temporary.c_str());  // one left by a process that had our id and crashed
  r.fd = ::open(r.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st ? 0600 : 0666);
  int error = 0;
  auto fail = [&](const std::string& what) {
    error = errno;
    if (problem) *problem = what + ": " + std::strerror(error);
  };
  if (r.fd < 0) {
    fail("can't write in the folder of " + file);
    r.temporary.clear();
    return error;
  }
  if (st) {
    // The owner first: a chown may clear the set-id bits the chmod then puts back.
    if (::fchown(r.fd, st->st_uid, st->st_gid) != 0) {
      // Not root: we may give the file only our own owner and our groups. A
      // replacement that changes hands is refused rather than made.
      struct stat made {};
      if (errno != EPERM || ::fstat(r.fd, &made) != 0 || made.st_uid != st->st_uid || made.st_gid != st->st_gid)
        fail("can't give the new " + file + " its owner");
    }
    if (error == 0 && ::fchmod(r.fd, st->st_mode & 07777) != 0) fail("can't give the new " + file + " its mode");
  }
  if (error != 0) DiscardReplacement(r);
  return error;
}

int CommitReplacement(Replacement& r) {
  namespace fs = std::filesystem;
  if (::rename(r.temporary.c_str(), r.file.c_str()) != 0) return errno;
  r.temporary.clear();
  // The rename is done; a folder that can't be flushed loses nothing now.
  SyncFolder(fs::path(r.file).parent_path().string());
  return 0;
}

void DiscardReplacement(Replacement& r) {
  if (r.fd >= 0) ::close(r.fd);
  r.fd = -1;
  if (!r.temporary.empty()) ::unlink(r.temporary.c_str());
  r.temporary.clear();
}

}  // namespace platform
