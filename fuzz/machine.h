// machine.h — the headless PC the fuzz targets run their inputs on.
//
// Usage: call StartMachine() at the top of LLVMFuzzerTestOneInput (only the first
// call does anything): it gives a headless machine with the library started,
// both off-screen pages allocated and a private data directory. PutDataFile
// writes an input there under a game file name; StopCodeOf runs a piece of code
// and returns the code of a program stop (-1 when it returned normally). Check
// aborts with a message when a target's expectation fails; the message reaches
// the log also when run.sh has libFuzzer silence the program's own output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace fuzz {

void StartMachine();
void PutDataFile(std::string_view name, const uint8_t* data, size_t size);
int StopCodeOf(const std::function<void()>& body);
void Check(bool ok, const char* what);

}  // namespace fuzz
