// verify.h — quorvane --verify FILE: a state or a recording replayed headless
// and checked, in one line.
//
// Usage (main, with the file read): return Verify(file, script, dataDir);
// It replays the script flat out to its end and prints, on stdout,
//   FILE: tick N, machine HASH, score S, matched
// where HASH is the machine hash there (machine_hash.h) and S the score the
// game's band shows (or showed last). A state matches when the machine hash
// and the picture's at its end are the ones its end line names (an older
// state's names the picture's alone). A recording with an end line (`end TICK
// HOW [MACHINE]`) replays to where its session ended, by its own rules, and
// matches when it ends at the same tick the same way with the same machine
// hash (a recording whose end line keeps no machine hash, on the tick and the
// way alone). A recording without one keeps nothing to match and says
// "replayed" (or "stopped with status N" when its game failed before its end).
// The game's own text console is not echoed. Returns the exit status: 0
// matched or replayed, 1 a state or a recording that comes out otherwise or a
// recording whose game failed, 2 a file that can't be checked here (another
// version or data set, a timeline past a day, said on stderr).
#pragma once

#include <string>

#include "platform/session/script.h"

int Verify(const std::string& file, platform::Script script, const std::string& dataDir);
