// The program's side of --video: the module loaded at the first Check, found
// beside the executable (the build tree) or in the install tree, and every
// call handed on to its table. A run without --video never loads it.
#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/session/video.h"

namespace host::video {
namespace {

namespace fs = std::filesystem;

constexpr const char* kModuleName = "quorvane-video.so";

const QuorvaneVideoModule* module = nullptr;

// Where the module may be, nearest first: beside the executable, then the
// install tree's folder relative to the executable's (bin/../lib/quorvane).
std::vector<fs::path> Candidates() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path dir = self.parent_path();
  return {dir / kModuleName, dir / QUORVANE_VIDEO_MODULE_DIR / kModuleName};
}

// The module's table, or why there is none.
std::string Load() {
  if (module) return "";
  const std::vector<fs::path> candidates = Candidates();
  std::string why = "no " + std::string(kModuleName);
  for (size_t i = 0; i < candidates.size(); ++i)
    why += (i == 0 ? " in " : " or ") + candidates[i].parent_path().lexically_normal().string();
  for (const fs::path& path : candidates) {
    std::error_code ec;
    if (!fs::exists(path, ec)) continue;
    ::dlerror();
    // Never closed: its worker and its table live as long as the process.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return ::dlerror();
    using Entry = const QuorvaneVideoModule* (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, kQuorvaneVideoModuleEntry));
    if (!entry) return ::dlerror();
    const QuorvaneVideoModule* table = entry();
    if (!table || table->version != kQuorvaneVideoModuleVersion || table->machineSize != sizeof(Machine))
      return path.string() + " is of another build";
    module = table;
    return "";
  }
  return why;
}

QuorvaneVideoSettings Of(const Settings& s) { return {s.file.c_str(), s.scale, s.width, s.height}; }

}  // namespace

std::string Check(const Settings& settings) {
  if (std::string why = Load(); !why.empty()) return "this build can't load its video module (" + why + ")";
  const QuorvaneVideoSettings c = Of(settings);
  return module->check(&c);
}

std::string Open(const Settings& settings, const std::string& path) {
  if (!module) return "this build can't load its video module";
  const QuorvaneVideoSettings c = Of(settings);
  return module->open(&c, path.c_str());
}

bool Frame(uint64_t tick, bool live, int& error) {
  return !module || module->frame(&GetMachine(), tick, live ? 1 : 0, &error) != 0;
}

bool Close(int& error) { return !module || module->close(&error) != 0; }

void Abandon() {
  if (module) module->abandon();
}

}  // namespace host::video
