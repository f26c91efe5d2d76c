// The program's side of --video: the module loaded at the first Check, found
// beside the executable (the build tree) or in the install tree, and every
// call handed on to its table. A run without --video never loads it.
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/session/video.h"

namespace platform::video {
using namespace ::host;
namespace {

namespace fs = std::filesystem;

constexpr const char* kModuleName = "quorvane-video.so";

// Set before the run starts; read by a stop's wait from another thread too.
std::atomic<const QuorvaneVideoModule*> module = nullptr;

// Where the module may be, nearest first: beside the executable, then the
// install tree's folder relative to the executable's (bin/../lib/quorvane).
std::vector<fs::path> Candidates() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path dir = self.parent_path();
  return {dir / kModuleName, dir / QUORVANE_VIDEO_MODULE_DIR / kModuleName};
}

// Reads `size` bytes at `offset` of `fd`, all or nothing.
bool ReadAt(int fd, void* into, size_t size, off_t offset) {
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::pread(fd, static_cast<char*>(into) + done, size - done, offset + static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Why the module at `path` must not be mapped, or "" to let the loader judge
// it. The loader maps an ELF file's segments where its headers say they are:
// a file that ends before them (a copy or a download cut short) would be
// found out only when the program touched a page past its end, and killed by
// SIGBUS there. Files that are no 64-bit ELF are the loader's to refuse.
std::string WhyNotWhole(const fs::path& path) {
  // Not held up by a FIFO in its place.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "";  // the loader says why it can't be opened
  struct stat st {};
  Elf64_Ehdr header{};
  std::string why;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = path.string() + " is not a regular file";
  } else if (ReadAt(fd, &header, sizeof header, 0) && std::equal(header.e_ident, header.e_ident + SELFMAG, ELFMAG) &&
             header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_phentsize == sizeof(Elf64_Phdr)) {
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    // Where the headers say the file ends: its tables and its loaded segments.
    uint64_t end = std::max<uint64_t>(header.e_phoff + uint64_t{header.e_phnum} * sizeof(Elf64_Phdr),
                                      header.e_shoff + uint64_t{header.e_shnum} * header.e_shentsize);
    for (unsigned i = 0; i < header.e_phnum && end <= size; ++i) {
      Elf64_Phdr segment{};
      if (!ReadAt(fd, &segment, sizeof segment, static_cast<off_t>(header.e_phoff + i * sizeof segment))) break;
      if (segment.p_type == PT_LOAD) end = std::max(end, segment.p_offset + segment.p_filesz);
    }
    if (end > size)
      why = path.string() + " is cut short: " + std::to_string(size) + " of its " + std::to_string(end) + " bytes";
  }
  ::close(fd);
  return why;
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
    if (std::string broken = WhyNotWhole(path); !broken.empty()) return broken;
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
  return module.load()->check(&c);
}

std::string Open(const Settings& settings, const std::string& path) {
  if (!module) return "this build can't load its video module";
  const QuorvaneVideoSettings c = Of(settings);
  return module.load()->open(&c, path.c_str());
}

bool Frame(uint64_t tick, bool live, int& error) {
  return !module || module.load()->frame(&GetMachine(), tick, live ? 1 : 0, &error) != 0;
}

bool Close(int& error) { return !module || module.load()->close(&error) != 0; }

Settled Settle(int& error) {
  static std::mutex once;
  static std::optional<Settled> answer;
  static int answerError = 0;
  std::lock_guard<std::mutex> lock(once);
  if (!answer) {
    const QuorvaneVideoModule* loaded = module;
    const int settled = loaded ? loaded->settle(kStallMs, kFinishMs, &answerError) : kQuorvaneVideoFinished;
    answer = !loaded                            ? Settled::None
             : settled == kQuorvaneVideoFailed  ? Settled::Failed
             : settled == kQuorvaneVideoStalled ? Settled::Stalled
             : settled == kQuorvaneVideoOverran ? Settled::Overran
                                                : Settled::Finished;
  }
  error = answerError;
  return *answer;
}

}  // namespace platform::video
