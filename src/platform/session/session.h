// session.h — what a run keeps beside the machine: the recording, the refresh
// hash log and the screenshots asked for on the command line or in the script.
//
// Usage: main() calls CheckOutputs before the machine starts: a file that can't
// be written is a bad command line, named in the message it returns ("" when
// all is well). The run (platform/run.cpp) calls Begin at start (it opens
// whatever CheckOutputs did not), OnRefresh at the start of every refresh,
// OnKey for every key event the machine gets, Shot for a shot of the script,
// and End at the end. A write that fails later is reported once on stderr, that output is
// given up, and End answers false. Abandon flushes the open files from any
// thread without waiting on one that is busy, for an end without unwinding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/run.h"

namespace host::session {

std::string CheckOutputs(const Config& config);
void Begin(const Config& config);
void OnRefresh(uint64_t tick);
void OnKey(KeyCode key, bool down, int character, bool repeat);
void Shot(const std::string& file);
// An output of the run failed (`what` names it); the run ends with kOutputFailed.
void OutputFailed(const std::string& what, int error);
// The run starts again from tick 0 (a state loaded): a hash log and a
// recording that are regular files are emptied to be written afresh (the
// recording from its clock line); a pipe or a FIFO just goes on with the new
// timeline's lines, its ticks starting again from 0. A video ends there,
// closed as at the end of the run.
void Rewind(TimeOfDay clock, uint8_t language);
bool End();
void Abandon();

}  // namespace host::session
