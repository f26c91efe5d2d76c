// program.h — the program run to its end, started again for every state loaded.
//
// Usage (main, after host::Start): int code = RunProgramLoop(); then
// host::Finish(code). The program is a blocking one with its own call stack and
// globals; a load (platform/run.h) unwinds it from inside a host wait with
// host::ProcessRestart, and this loop puts every global of the program back to
// its start value, powers the machine on afresh and runs it from the start, or,
// when the run has a checkpoint on the way (platform/session/checkpoints.h),
// puts the program's memory and the machine back as they were there and enters
// the program at that resume point.
#pragma once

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
game::ProgramMemory& KeptProgramMemory(const host::Checkpoint& kept);
