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
  const fs::path file = PathFromUtf8(DataFile(name));
  fs::path dir = file.parent_path();
  if (fs::path full = fs::weakly_canonical(fs::absolute(dir, ec), ec); !ec) dir = full;
  std::fprintf(stderr, "quorvane: can't read %s in %s; point --data-dir at the directory that holds the game's files\n",
               Utf8Text(file.filename()).c_str(), Utf8Text(dir).c_str());
  Exit(kExitNoInput);
}

}  // namespace host
