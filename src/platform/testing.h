// testing.h — the run's own reset, for tests, fuzz targets and benchmarks.
//
// Usage: platform::ResetRun() after platform::Finish and host::ResetMachine()
// (host/testing.h) gives a machine and a run as the process started them;
// RestartHeadless (platform/headless/headless.h) does all of it.
#pragma once

namespace platform {

// The run back to before its first Start: its whole state made afresh
// (run_state.h, RunState) and no stop asked for.
void ResetRun();

}  // namespace platform
