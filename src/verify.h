// verify.h — quorvane --verify FILE: a state or a recording replayed headless
// and checked, in one line.
//
// Usage (main, with the file read): return Verify(file, script, dataDir);
// It replays the script flat out to its end and prints, on stdout,
//   FILE: tick N, machine HASH, score S, matched
// where HASH is the machine hash there (machine_hash.h) and S the score the
// game's band shows (or showed last). A state matches when the machine hash
// and the picture's at its end are the ones its end line names (an older
// state's names the picture's alone); a recording keeps nothing to match yet
// and says
// "replayed" (or "stopped with status N" when its game failed before its end).
// The game's own text console is not echoed. Returns the exit status: 0
// matched or replayed, 1 a state that comes out otherwise or a recording whose
// game failed, 2 a state that can't be checked here (another version or data
// set, said on stderr).
#pragma once

#include <string>

#include "platform/session/script.h"

int Verify(const std::string& file, host::Script script, const std::string& dataDir);
