// machine.h — the emulated PC as one value, and the one line it calls out on.
//
// Usage: everything the PC is lives in a Machine: the clock, the video mode,
// display memory and the DAC, the text screen, the BIOS keyboard, the key
// interrupt vector and the heap's accounting. The machine of the run is one
// such value: GetMachine() gives it to read (a backend presents from .display,
// .dac, .text, .mode, .cursorRow ...), a copy of it keeps a whole machine, and
// two machines compare with ==. host/testing.h has the hooks that write it.
//
// The machine knows nothing of the run it sits in. It calls outward through
// one MachineHooks, set by the run (platform/run.h) with SetMachineHooks: a
// refresh has begun, a host call is under way, a key came in, text reached the
// console. Without hooks the machine runs on its own: no events, no output,
// data files in the working directory.
//
//   host::SetMachineHooks(&hooks);      // once, before the program runs
//   host::SetTimeOfDayAtStart(clock);   // the real-time clock of time 0
//   host::DeliverKey(key, true);        // a backend or a script presses a key
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "host/host.h"
#include "host/keys.h"

namespace host {

struct TextCell {
  uint8_t character = ' ';
  uint8_t attribute = 7;
  bool operator==(const TextCell&) const = default;
};
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

// The BIOS's keyboard: its 16-word buffer and the shift states it keeps.
struct BiosKeyboard {
  uint16_t buffer[16] = {};
  int head = 0, count = 0;
  int pendingDosScan = -1;  // the second byte of an extended key for DosReadChar
  ShiftState shifts;
  bool leftShift = false, rightShift = false;
  bool operator==(const BiosKeyboard&) const = default;
};

// The whole emulated machine.
struct Machine {
  uint64_t now = 0;               // logical time in units (host.h)
  uint32_t timeOfDayAtStart = 0;  // the real-time clock at time 0, in hundredths since midnight
  uint8_t menuLanguage = 0;       // MenuLanguage: 0 Finnish, 1 English, fixed for the run
  uint8_t mode = 3;               // the video mode last set
  uint8_t display[kDisplayMemorySize] = {};
  uint8_t dac[256][3] = {};
  TextCell text[kTextRows][kTextColumns];
  int cursorRow = 0, cursorColumn = 0;
  uint8_t textAttribute = 7;
  bool cursorVisible = true;
  BiosKeyboard keyboard;
  KeyInterruptHandler keyVector = nullptr;  // nullptr: the BIOS's own handler
  size_t memoryLimit = SIZE_MAX;            // the heap AllocateBlock may hand out
  size_t memoryInUse = 0;
  bool operator==(const Machine&) const = default;
};
const Machine& GetMachine();

// What the machine tells the run it sits in. Each call may end the program
// (host::Exit) where the machine would wait or read.
class MachineHooks {
 public:
  virtual ~MachineHooks() = default;
  virtual void RefreshBegins(uint64_t tick) {}  // time has reached the start of refresh `tick`
  virtual void Pump() {}                        // at every host call: events that are due, a stop asked for
  virtual void WaitingForKey() {}               // a blocking key read found the buffer empty
  virtual void KeyDelivered(KeyCode key, bool down, int character, bool repeat) {}  // as DeliverKey got it
  virtual void ConsoleClear() {}                                                    // the text screen was cleared
  virtual void ConsoleWrite(std::string_view utf8) {}        // text written at the cursor, as UTF-8
  virtual void ConsoleNewLine() {}                           // the cursor went to a new line
  virtual std::string DataDirectory() const { return "."; }  // where DataFile looks
  virtual void DataFileNamed(std::string_view name) {}       // DataFile opens `name` (as found) in the data directory
  // Opens the data file at `utf8Path` for reading, in binary mode: nullptr
  // when it can't. The platform's own open takes UTF-8 names on every system;
  // the C library's takes the system's code page on Windows.
  virtual std::FILE* OpenDataFile(const std::string& utf8Path) const { return std::fopen(utf8Path.c_str(), "rb"); }
  virtual void AtResumePoint(ResumePoint where) {}  // the program is at a resume point (host.h)
};
// The hooks the machine calls from now on (nullptr: none).
void SetMachineHooks(MachineHooks* hooks);

// Takes back every block still handed out (the program that held them must
// forget them) and powers the machine on afresh: for a program started again
// from the beginning in the same process.
void PowerCycle();

// Puts a kept machine back whole (a checkpoint), once the program's memory is
// back: the heap's accounting is the kept one's, its blocks' among it.
void RestoreMachine(const Machine& kept);

// Sets the real-time clock: GetTimeOfDay gives `start` at time 0.
void SetTimeOfDayAtStart(TimeOfDay start);
// Sets the language MenuLanguage answers for the run (0 Finnish, 1 English).
void SetMenuLanguage(uint8_t language);

// The machine's keyboard line: a key went down or up. `character` is the BIOS
// character the player's layout gives (-1: take it from the US layout).
// `repeat` marks typematic repeats.
void DeliverKey(KeyCode key, bool down, int character = -1, bool repeat = false);

}  // namespace host
