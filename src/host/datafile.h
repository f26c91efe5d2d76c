// datafile.h — finding the game's files the way DOS did, whatever their case.
//
// Usage: FindIgnoringCase(dir, "QUORVA.INI") gives the entry of dir named so in
// any case (the exact spelling first), or nothing. host::DataFile uses it for
// every file the game opens, and the data directory lookup for QUORVA.INI.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace host {

std::optional<std::filesystem::path> FindIgnoringCase(const std::filesystem::path& dir, std::string_view name);

}  // namespace host
