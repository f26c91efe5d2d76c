/*
 * Keeps one data directory and one machine for the whole process, so state an input leaves behind
 * is still there for the next. StartMachine has to run before PutDataFile, which builds its paths
 * on that directory. A program stop arrives as a host::ProcessExit exception, which StopCodeOf
 * turns into a number for Check.
 */
#include "machine.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "gfx/screen.h"
#include "gfx/text.h"
#include "platform/headless/headless.h"

namespace fuzz {
namespace {

std::filesystem::path dataDir;
int messageFd = 2;

void RemoveDataDir() {
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
}

}  // namespace

// libFuzzer calls this before it closes stdout and stderr (-close_fd_mask);
// the failed checks keep a line to the real stderr.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  messageFd = dup(2);
  return 0;
}

void StartMachine() {
  if (!dataDir.empty()) return;
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("quorvane fuzz: can't make a data directory");
    std::abort();
  }
  dataDir = pattern;
  // Registered after dataDir is constructed, so it runs before that path is destroyed.
  std::atexit(RemoveDataDir);

  platform::Config config;
  config.dataDir = dataDir.string();
  config.startDir = dataDir.string();
  platform::RestartHeadless(config);
  gfx::InitGraphics();
  gfx::GetRomFonts();
  gfx::AllocateDrawPage();
  gfx::AllocateBackgroundPage();
}

void PutDataFile(std::string_view name, const uint8_t* data, size_t size) {
  const std::filesystem::path path = dataDir / std::string(name);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // An empty input skips fwrite; fclose is checked because buffered bytes may fail only there.
  if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
    std::perror("quorvane fuzz: can't write an input file");
    std::abort();
  }
}

// Exceptions other than host::ProcessExit pass through to the caller.
int StopCodeOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const host::ProcessExit& stop) {
    return stop.code;
  }
  return -1;
}

void Check(bool ok, const char* what) {
  if (ok) return;
  const std::string line = std::string("check failed: ") + what + "\n";
  if (write(messageFd, line.data(), line.size()) < 0) {
    // Nothing more to say; the abort itself is the finding.
  }
  std::abort();
}

}  // namespace fuzz
