// testing.h — the run's own reset, for tests, fuzz targets and benchmarks.
//
// Usage: host::ResetRun() after host::Finish and host::ResetMachine()
// (host/testing.h) gives a machine and a run as the process started them;
// RestartHeadless (platform/headless/headless.h) does all of it.
#pragma once

namespace host {

// The run back to before its first Start: the script's next action, the last
// input's tick, a stop asked for, the stdout echo and the stop's message.
void ResetRun();

}  // namespace host
