// Data files: the case-insensitive lookup and the stop for a file that can't
// be read.
#include "host/datafile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "host/host.h"

namespace host {

namespace fs = std::filesystem;

std::optional<fs::path> FindIgnoringCase(const fs::path& dir, std::string_view name) {
  std::error_code ec;
  const fs::path exact = dir / fs::path(std::string(name));
  if (fs::exists(exact, ec)) return exact;
  // The DOS game's names are case-insensitive; other data sets may spell them
  // in capitals.
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string candidate = entry.path().filename().string();
    if (candidate.size() == name.size() &&
        std::equal(candidate.begin(), candidate.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      return entry.path();
    }
  }
  return std::nullopt;
}

void ExitMissingDataFile(std::string_view name) {
  std::error_code ec;
  fs::path dir = fs::path(DataFile(name)).parent_path();
  if (fs::path full = fs::weakly_canonical(fs::absolute(dir, ec), ec); !ec) dir = full;
  std::fprintf(stderr,
               "quorvane: can't read %.*s in %s; point --data-dir at the directory that holds the game's files\n",
               static_cast<int>(name.size()), name.data(), dir.string().c_str());
  Exit(kExitNoInput);
}

}  // namespace host
