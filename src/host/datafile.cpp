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

std::string LanguageVersionName(std::string_view name, uint8_t language) {
  // The tags are the languages' names of platform/language.h.
  constexpr std::string_view kTags[] = {"", "en"};
  if (language == 0 || language >= std::size(kTags)) return std::string(name);
  const size_t dot = name.rfind('.');
  const size_t stem = dot == std::string_view::npos ? name.size() : dot;
  return std::string(name.substr(0, stem)) + "." + std::string(kTags[language]) + std::string(name.substr(stem));
}

std::optional<fs::path> FindDataFile(const fs::path& dir, std::string_view name, uint8_t language) {
  if (language != 0)
    if (std::optional<fs::path> version = FindIgnoringCase(dir, LanguageVersionName(name, language))) return version;
  return FindIgnoringCase(dir, name);
}

void ExitMissingDataFile(std::string_view name) {
  std::error_code ec;
  // The file as found: a language's version of it, when that was the one read.
  const fs::path file(DataFile(name));
  fs::path dir = file.parent_path();
  if (fs::path full = fs::weakly_canonical(fs::absolute(dir, ec), ec); !ec) dir = full;
  std::fprintf(stderr, "quorvane: can't read %s in %s; point --data-dir at the directory that holds the game's files\n",
               file.filename().string().c_str(), dir.string().c_str());
  Exit(kExitNoInput);
}

}  // namespace host
