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

fs::path PathFromUtf8(std::string_view text) {
  try {
    return fs::path(std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
  } catch (const fs::filesystem_error&) {
    return {};
  }
}

std::string Utf8Text(const fs::path& path) {
  try {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  } catch (const fs::filesystem_error&) {
    return {};
  }
}

std::optional<fs::path> FindIgnoringCase(const fs::path& dir, std::string_view name) {
  std::error_code ec;
  const fs::path exact = dir / PathFromUtf8(name);
  if (fs::exists(exact, ec)) return exact;
  // The DOS game's names are case-insensitive; other data sets may spell them
  // in capitals. Names are compared as UTF-8: the system's code page may
  // hold no name of another file beside them.
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string candidate = Utf8Text(entry.path().filename());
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
  fs::path dir = PathFromUtf8(DataFile(name)).parent_path();
  if (fs::path full = fs::weakly_canonical(fs::absolute(dir, ec), ec); !ec) dir = full;
  std::fprintf(stderr,
               "quorvane: can't read %.*s in %s; point --data-dir at the directory that holds the game's files\n",
               static_cast<int>(name.size()), name.data(), Utf8Text(dir).c_str());
  Exit(kExitNoInput);
}

}  // namespace host
