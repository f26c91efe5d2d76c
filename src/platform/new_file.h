// new_file.h — a new file in a folder, whole or not at all, that never
// replaces one already there: a save state's slot, a record of the hall of
// fame.
//
// Usage:
//   std::string why;
//   auto file = WriteNewFile(folder, ".state-XXXXXX", text,
//                            [&](long long n) -> std::optional<std::filesystem::path> { ... }, &why);
// The text goes into a temporary file in `folder` (named by `pattern`), is
// synced, and is then linked to the first name `nameFor(1)`, `nameFor(2)` ...
// that no file has: another run may take a name meanwhile, and a link never
// replaces a file. `nameFor` gives nothing when there is no name left to try.
// The temporary file is removed in every case; the result is the file's name,
// or nothing with the reason in `why`.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace platform {

std::optional<std::filesystem::path> WriteNewFile(
    const std::filesystem::path& folder, const std::string& pattern, const std::string& text,
    const std::function<std::optional<std::filesystem::path>(long long n)>& nameFor, std::string* why);

}  // namespace platform
