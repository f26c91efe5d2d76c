// A video module whose encoder never finishes, for the tests of a stop that
// has to give a video up: it starts the file as a real one would, takes
// every frame, never returns from its close, and answers a stop's wait as a
// stuck encoder does (one whose writes never end; for a file named
// "overran.*", one still draining at the limit).
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "host/machine.h"
#include "platform/session/video.h"

namespace {

bool overran = false;

const char* Check(const QuorvaneVideoSettings*) { return ""; }

const char* Open(const QuorvaneVideoSettings* settings, const char* path) {
  const char* slash = std::strrchr(settings->file, '/');
  overran = std::strncmp(slash ? slash + 1 : settings->file, "overran.", 8) == 0;
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return "can't create the file";
  std::fputs("the start of a video that is never finished\n", f);
  std::fclose(f);
  return "";
}

int Frame(const host::Machine*, uint64_t, int, int*) { return 1; }

int Close(int*) {
  while (true) ::pause();
}

int Settle(int, int, int*) { return overran ? kQuorvaneVideoOverran : kQuorvaneVideoStalled; }

const QuorvaneVideoModule kModule{
    kQuorvaneVideoModuleVersion, sizeof(host::Machine), Check, Open, Frame, Close, Settle};

}  // namespace

extern "C" __attribute__((visibility("default"))) const QuorvaneVideoModule* quorvane_video_module(void) {
  return &kModule;
}
