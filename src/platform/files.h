// files.h — the platform kit's calls on files by name, one implementation per
// platform (posix/files.cpp, windows/files.cpp).
//
// Paths are UTF-8 on every platform. A file opened here is binary (no line
// ends rewritten) and never inherited by a child process. The flags are the
// POSIX O_ ones; platform_os.h gives each platform's headers under one name
// and, where a platform lacks a flag, a stand-in that asks for nothing.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform_os.h"

namespace platform {

// A UTF-8 byte-order mark, which some editors put before the first line of
// a text file: the settings file, an input script and a save state pass it over.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// open(2): the descriptor, or -1 with errno set.
int OpenFile(const std::string& path, int flags, int mode = 0666);
// The system's null device, for OpenFile: /dev/null, or NUL on Windows.
const char* NullDevice();
// fopen(3) in binary mode: `mode` is "r", "w" or "a" with an optional "+".
std::FILE* OpenStream(const std::string& path, const char* mode);
// stat(2) and lstat(2): 0, or -1 with errno set.
int StatPath(const std::string& path, struct stat* st);
int StatLink(const std::string& path, struct stat* st);
// unlink(2).
int RemoveFile(const std::string& path);
// Whether the folder takes new files: 0, or the errno of the refusal.
int FolderRefusal(const std::string& folder);
// fsync(2) of an open file, and of a folder's entries after a rename (a
// platform that has no such flush of a folder does nothing).
int SyncFile(int fd);
// fchmod(2); Windows keeps no mode beyond the read-only attribute, which a
// file has from its creation.
int SetFileMode(int fd, int mode);
void SyncFolder(const std::string& folder);
// Makes `file` a new name of the complete file `from`, never replacing one
// that is there (errno EEXIST then): link(2).
int LinkNew(const std::string& from, const std::string& file);
// A new file from the pattern's trailing XXXXXX, created exclusively: mkstemp(3).
int MakeTemporary(std::string& pattern);
// Whether a path names its file without the current folder: /… here, C:\… or
// \\server\… on Windows.
bool IsAbsolutePath(const std::string& path);
// ftrylockfile(3) and funlockfile(3): a stream another thread may hold is
// left alone. Windows' C runtime has no try: it is always left alone there.
bool TryLockStream(std::FILE* stream);
void UnlockStream(std::FILE* stream);
// A path's UTF-8 text, and the path of a UTF-8 text: std::filesystem's own
// narrow strings are the system's code page on Windows.
std::string PathText(const std::filesystem::path& path);
std::filesystem::path PathOf(const std::string& text);
// The running program's file, or empty when the system won't say.
std::filesystem::path ExecutableFile();
// Makes main()'s arguments UTF-8, as every path here is: Windows hands them
// over in the system's code page, which can't hold every name.
void Utf8Arguments(int& argc, char**& argv);

}  // namespace platform
