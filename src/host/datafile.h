// datafile.h — finding the game's files the way DOS did, whatever their case.
//
// Usage: FindIgnoringCase(dir, "QUORVA.INI") gives the entry of dir named so in
// any case (the exact spelling first), or nothing. host::DataFile uses it for
// every file the game opens, and the data directory lookup for QUORVA.INI.
// PathFromUtf8 and Utf8Text carry the UTF-8 names the machine is given to and
// from std::filesystem.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace host {

std::optional<std::filesystem::path> FindIgnoringCase(const std::filesystem::path& dir, std::string_view name);

// A path from UTF-8 text and a path's UTF-8 text, as the machine's paths are
// kept. The same bytes on POSIX; on Windows std::filesystem's own narrow
// strings are the system's code page, which can't hold every name. Text that
// is no UTF-8 gives an empty path there, which names no file.
std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8Text(const std::filesystem::path& path);

}  // namespace host
