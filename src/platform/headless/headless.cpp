/*
 * Supplies a backend that reports itself as not live, and a restart sequence that ends and resets
 * the old run before it configures and starts the new one.
 */
#include "platform/headless/headless.h"

#include <utility>

#include "host/testing.h"
#include "platform/testing.h"

namespace platform {
using namespace ::host;
namespace {

class HeadlessBackend final : public Backend {
 public:
  bool Live() const override { return false; }
};

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

void EndRunAndReset() {
  Finish(0);
  ResetMachine();
  ResetRun();
}

void RestartHeadless(Config config) {
  EndRunAndReset();
  Configure(std::move(config));
  Start(MakeHeadlessBackend());
}

}  // namespace platform
