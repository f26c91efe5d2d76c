// Fuzz target: any file content as QUORVA.INI.
//
// Each input is written to the data directory as QUORVA.INI and read with
// ReadConfiguration, which must either return or stop with run-time error 106
// (a token that is no number); the file is there and readable, so the stop
// for a missing one never comes. After a read, retrace sync is on exactly when
// the first number is 1, and a file without a token before its end (byte 26
// or the 64 KiB the read looks at) gives four zeros.
#include <algorithm>
#include <cstdint>

#include "game/menu.h"
#include "game/state.h"
#include "machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartMachine();
  fuzz::PutDataFile("QUORVA.INI", data, size);
  game::RetraceSync = true;
  const int stop = fuzz::StopCodeOf(game::ReadConfiguration);
  fuzz::Check(stop == -1 || stop == 106, "reading QUORVA.INI stopped the program unexpectedly");
  if (stop == 106) return 0;
  fuzz::Check(game::RetraceSync == (game::ConfigValues[0] == 1), "retrace sync doesn't follow the first number");

  const size_t looked = std::min<size_t>(size, 65536);
  const uint8_t* end = std::find(data, data + looked, 0x1A);
  const bool blank = std::all_of(data, end, [](uint8_t c) { return c <= 32; });
  if (blank) {
    for (int16_t value : game::ConfigValues) fuzz::Check(value == 0, "a file without numbers gave one");
  }
  return 0;
}
