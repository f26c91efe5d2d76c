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

}  // namespace host
