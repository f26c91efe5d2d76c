// quorvane_state_at: the desktop's save state of an input script's run at a
// refresh, written by the run's own writer (platform::CurrentState) as F5 would
// save it in the window; for the browser tests' states made on the desktop.
//
// Usage: quorvane_state_at DATA_DIR SCRIPT TICK OUT
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/run.h"
#include "platform/session/script.h"
#include "program.h"

namespace {

// A headless backend that takes the state as refresh `tick` begins, and stops.
class SaveAt final : public platform::Backend {
 public:
  SaveAt(uint64_t tick, std::string* state) : tick_(tick), state_(state) {}
  bool Live() const override { return false; }
  void Poll() override {
    if (host::Tick() != tick_ || !state_->empty()) return;
    *state_ = platform::CurrentState();
    platform::RequestQuit();
  }

 private:
  uint64_t tick_;
  std::string* state_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: quorvane_state_at DATA_DIR SCRIPT TICK OUT\n");
    return 2;
  }
  platform::Config config;
  config.dataDir = argv[1];
  try {
    config.script = platform::LoadScript(argv[2]);
  } catch (const platform::ScriptError& e) {
    std::fprintf(stderr, "quorvane_state_at: %s\n", e.what());
    return 2;
  }
  config.clock = config.script.clock;
  config.language = config.script.language.value_or(0);
  const uint64_t tick = std::strtoull(argv[3], nullptr, 10);
  std::string state;
  platform::Configure(config);
  platform::Start(std::make_unique<SaveAt>(tick, &state));
  platform::Finish(RunProgramLoop());
  if (state.empty()) {
    std::fprintf(stderr, "quorvane_state_at: the run ended at tick %llu, before tick %llu\n",
                 static_cast<unsigned long long>(host::Tick()), static_cast<unsigned long long>(tick));
    return 1;
  }
  std::FILE* out = std::fopen(argv[4], "wb");
  if (!out || std::fwrite(state.data(), 1, state.size(), out) != state.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "quorvane_state_at: can't write %s\n", argv[4]);
    return 1;
  }
  return 0;
}
