// program.h — the program run to its end, started again for every state loaded.
//
// Usage (main, after platform::Start): int code = RunProgramLoop(); then
// platform::Finish(code). The program is a blocking one with its own call stack and
// globals; a load (platform/run.h) unwinds it from inside a host wait with
// platform::ProcessRestart, and this loop puts every global of the program back to
// its start value, powers the machine on afresh and runs it from the start, or,
// when the run has a checkpoint on the way (platform/session/checkpoints.h),
// puts the program's memory and the machine back as they were there and enters
// the program at that resume point.
#pragma once

#include <memory>

#include "platform/run.h"

namespace game {
struct ProgramMemory;
}
namespace host {
struct Checkpoint;
}

// The program's exit code.
int RunProgramLoop();

// For tests: the program's memory a kept checkpoint holds (one this loop
// made), to spoil on purpose.
game::ProgramMemory& KeptProgramMemory(const platform::Checkpoint& kept);
// A whole run in this process from power-on, through the same loop as main()
// (states loaded on the way included), for tests and benchmarks: whatever ran
// before (an earlier test's run) is finished first, and the machine, the run
// and every global of the program are put back to their start values.
int RunFromPowerOn(platform::Config config, std::unique_ptr<platform::Backend> backend);
