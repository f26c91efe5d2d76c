// session.h — what a run keeps beside the machine: the recording, the refresh
// hash log and the screenshots asked for on the command line.
//
// Usage: the host core calls Begin at start, OnRefresh at the start of every
// refresh, OnKey for every key event it delivers and End at the end.
#pragma once

#include <cstdint>

#include "host/backend.h"

namespace host::session {

void Begin(const Config& config);
void OnRefresh(uint64_t tick);
void OnKey(KeyCode key, bool down, int character, bool repeat);
void End();

}  // namespace host::session
