// datafile.h — finding the game's files the way DOS did, whatever their case.
//
// Usage: FindIgnoringCase(dir, "QUORVA.INI") gives the entry of dir named so in
// any case (the exact spelling first), or nothing. host::DataFile uses it for
// every file the game opens, and the data directory lookup for QUORVA.INI.
//
// A data set may hold a file once more in another language beside it, its
// name with the language's tag before the extension: alku2.en.pcx is the
// English alku2.pcx. FindDataFile(dir, "alku2.pcx", 1) gives that one when it
// is there and the file itself otherwise, so a data set without them (a
// player's own) reads the same in every language.
// PathFromUtf8 and Utf8Text carry the UTF-8 names the machine is given to and
// from std::filesystem.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host {

std::optional<std::filesystem::path> FindIgnoringCase(const std::filesystem::path& dir, std::string_view name);

// The name of `name`'s version in `language` (host::MenuLanguage's numbers):
// "alku2.en.pcx" for "alku2.pcx" in English; `name` itself in Finnish, the
// game's own language.
std::string LanguageVersionName(std::string_view name, uint8_t language);
// The file a run in `language` reads for the data file `name`: its version in
// that language when dir holds one, else `name`, each found ignoring case.
std::optional<std::filesystem::path> FindDataFile(const std::filesystem::path& dir, std::string_view name,
                                                  uint8_t language);
// A path from UTF-8 text and a path's UTF-8 text, as the machine's paths are
// kept. The same bytes on POSIX; on Windows std::filesystem's own narrow
// strings are the system's code page, which can't hold every name. Text that
// is no UTF-8 gives an empty path there, which names no file.
std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8Text(const std::filesystem::path& path);

}  // namespace host
