// screenshot.h — what the screen shows, as a hash and as a picture file.
//
// Usage: PictureHash() is the hash a --hash-log line records for a refresh, a
// state's end and a rewind's release are checked on;
// WriteScreenshot(path) writes the PNG of a shot (--shot-at, a script's shot,
// the window's and the page's screenshot keys).
#pragma once

#include <cstdint>
#include <string>

namespace host {
struct Machine;
}

namespace platform {
using namespace ::host;

// What the screen shows as a hash (display and DAC in mode 19, the text screen and
// cursor in mode 3): the picture only, not the machine's whole state (machine_hash.h).
uint64_t PictureHash();
// The same hash of a machine's picture (a kept one).
uint64_t PictureHash(const Machine& machine);
// Writes what the screen shows as a PNG: indexed 320x200 in mode 19, the rendered
// text screen in mode 3. Returns false when the file can't be written, with
// the reason's errno in `error`.
bool WriteScreenshot(const std::string& path, int* error = nullptr);

}  // namespace platform
