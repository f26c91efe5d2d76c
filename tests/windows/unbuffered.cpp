// Linked into every test program of the Windows build: GoogleTest's report
// goes out as it is written. Windows' C runtime buffers a piped stdout
// whole, so a test that crashed, or that CTest ended at its time limit,
// would otherwise leave nothing in the log of what it had got to.
#include <cstdio>

namespace {

const bool kUnbuffered = [] {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  return true;
}();

}  // namespace
