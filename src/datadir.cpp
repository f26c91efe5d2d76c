#include "datadir.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

fs::path ExecutableDirectory(const char* argv0) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) self = fs::absolute(argv0, ec);
  return self.parent_path();
}

bool HoldsData(const fs::path& dir) {
  std::error_code ec;
  return fs::exists(dir / "QUORVA.INI", ec);
}

}  // namespace

std::string FindDataDirectory(const std::optional<std::string>& given, const char* argv0) {
  if (given) return *given;
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (HoldsData(cwd)) return cwd.string();
  fs::path bin = ExecutableDirectory(argv0);
  for (const fs::path& candidate : {bin / ".." / "share" / "quorvane", bin / "data"}) {
    if (HoldsData(candidate)) return fs::weakly_canonical(candidate, ec).string();
  }
  return cwd.string();
}
