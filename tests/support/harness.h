// harness.h — helpers shared by the tests.
//
// In-process: FreshMachine() gives a powered-on headless PC with the library
// started and both pages allocated, optionally with an input script (its ticks
// count from the moment of the call). The program's stops arrive as
// host::ProcessExit; ExitCodeOf runs a piece of code and returns the code it
// stopped with (or -1 when it returned normally).
//
// Out of process: RunQuorvane runs the real binary headless with a script in a
// temporary directory holding a copy of the data set, and returns its exit
// status, stdout and stderr. Shots written by the script land in run.dir.
// RunCommandLine runs it with exactly the arguments given.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace support {

void FreshMachine(const std::string& script = "", const std::string& dataDir = ".");
int ExitCodeOf(const std::function<void()>& body);

// A temporary directory, removed when the object goes.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path path;
};

std::filesystem::path SourceDir();    // the project's source tree
std::filesystem::path DataSetDir();   // the generated data set of the build
std::filesystem::path QuorvaneBin();  // the built quorvane binary

struct Run {
  int exitCode = -1;
  std::string out, err;
  std::filesystem::path dir;  // the working and data directory of the run
};

struct RunOptions {
  // Files of the data set to leave out, or to replace with the given bytes.
  std::vector<std::string> remove;
  std::map<std::string, std::string> replace;
  std::vector<std::string> extraArgs;
};

// Copies the data set into `dir`, less and plus the files `options` names.
void PutDataSet(const RunOptions& options, const TempDir& dir);
// Runs `quorvane --headless --input script.txt --data-dir <dir>` in `dir`.
Run RunQuorvane(const std::string& script, const RunOptions& options, const TempDir& dir);
// Runs `quorvane ARGUMENTS...` in `dir`, as they are.
Run RunCommandLine(const std::vector<std::string>& arguments, const TempDir& dir);

// PNG reading for shots: an indexed 320x200 picture's pixels and palette.
struct IndexedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;   // one index per pixel
  std::vector<uint8_t> palette;  // RGB triples
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
std::optional<IndexedImage> ReadIndexedPng(const std::filesystem::path& file);

std::string ReadFile(const std::filesystem::path& file);

}  // namespace support
