// testing.h — hooks into the machine for tests, fuzz targets and benchmarks.
//
// Usage: ResetMachine() powers the machine on afresh (mode 3, empty buffers,
// time 0, nothing allocated); the run around it has its own reset in
// platform/testing.h. WritableMachine() is the machine itself, to take a copy
// of it and to put one back:
//
//   const host::Machine saved = host::GetMachine();
//   ...
//   host::WritableMachine() = saved;  // the whole machine as it was
#pragma once

#include <cstddef>

#include "host/machine.h"

namespace host {

// The machine at power-on. Blocks handed out before are the old machine's:
// freeing them later does not count against the new one.
void ResetMachine();
// The machine of the run, to write.
Machine& WritableMachine();
// Limits the heap that AllocateBlock can hand out (SIZE_MAX: no limit).
void SetMemoryLimit(size_t bytes);

}  // namespace host
