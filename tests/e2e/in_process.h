// in_process.h — the program run in this process from power-on to its end,
// through the same loop as main() (states loaded on the way included).
//
// Usage: int code = RunFromPowerOn(config, std::move(backend)); whatever ran
// before (an earlier test's run) is finished first, and the machine, the run and
// every global of the program are put back to their start values.
#pragma once

#include <memory>
#include <utility>

#include "game/menu.h"
#include "host/machine.h"
#include "platform/backend.h"
#include "platform/testing.h"
#include "program.h"

inline int RunFromPowerOn(host::Config config, std::unique_ptr<host::Backend> backend) {
  host::Finish(0);
  host::PowerCycle();
  host::ResetRun();
  game::ResetProgram();
  host::Configure(std::move(config));
  host::Start(std::move(backend));
  return host::Finish(RunProgramLoop());
}
