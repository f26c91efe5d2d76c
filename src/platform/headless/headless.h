// headless.h — the backend without a window: no pacing, no presenting; the text
// console reaches stdout, key events come only from the input script.
#pragma once

#include <memory>

#include "platform/run.h"

namespace host {

std::unique_ptr<Backend> MakeHeadlessBackend();

// Ends any run in progress, powers the machine on afresh with `config` and starts
// it headless: what tests, benchmarks and fuzz targets begin with.
void RestartHeadless(Config config);

}  // namespace host
