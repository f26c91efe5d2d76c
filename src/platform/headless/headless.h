// headless.h — the backend without a window: no pacing, no presenting; the text
// console reaches stdout, key events come only from the input script.
#pragma once

#include <memory>

#include "platform/run.h"

namespace platform {
using namespace ::host;

std::unique_ptr<Backend> MakeHeadlessBackend();

// Ends any run in progress and puts the machine and the run back as the process
// started them: what a test that starts a run of its own begins and ends with.
void EndRunAndReset();
// That, then `config` started headless: what tests, benchmarks and fuzz targets begin with.
void RestartHeadless(Config config);

}  // namespace platform
