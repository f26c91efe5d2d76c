/*
 * Makes a backend that answers false to Live and inherits everything else from Backend.
 */
#include "host/headless.h"

namespace host {
namespace {

class HeadlessBackend final : public Backend {
 public:
  bool Live() const override { return false; }
};

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace host
