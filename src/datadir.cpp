/*
 * Looks for the directory that holds the game's index file and returns it as text. A result is no
 * proof that the data is there: when nothing matches, the working directory comes back, and a
 * given directory is returned untested, since DataDirectoryProblem judges that one separately.
 */
#include "datadir.h"

#include <filesystem>

#include "host/datafile.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

fs::path ExecutableDirectory(const char* argv0) {
  std::error_code ec;
  fs::path self = platform::ExecutableFile();
  // Made absolute first, because a bare program name has an empty parent path.
  if (self.empty()) self = fs::absolute(argv0, ec);
  return self.parent_path();
}

// The game opens its files in any case, so the directory counts whatever case
// its QUORVA.INI is in.
bool HoldsData(const fs::path& dir) { return host::FindIgnoringCase(dir, "QUORVA.INI").has_value(); }

}  // namespace

std::string FindDataDirectory(const std::optional<std::string>& given, const char* argv0) {
  if (given) return *given;
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (HoldsData(cwd)) return platform::PathText(cwd);
  fs::path bin = ExecutableDirectory(argv0);
  for (const fs::path& candidate : {bin / ".." / "share" / "quorvane", bin / "data"}) {
    if (HoldsData(candidate)) return platform::PathText(fs::weakly_canonical(candidate, ec));
  }
  return platform::PathText(cwd);
}

std::string DataDirectoryProblem(const std::string& dir) {
  std::error_code ec;
  const fs::file_status status = fs::status(platform::PathOf(dir), ec);
  if (!fs::exists(status)) return "no such directory";
  if (!fs::is_directory(status)) return "not a directory";
  return "";
}
