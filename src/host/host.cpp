// The emulated PC: clock, display memory and DAC, keyboard, text console, exit.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "host/cp437.h"
#include "host/datafile.h"
#include "platform/backend.h"
#include "platform/session/session.h"

namespace host {
namespace {

Machine machine;
Config config;
std::unique_ptr<Backend> backend;

// ---- keyboard state ----
uint16_t biosBuffer[16];
int biosHead = 0, biosCount = 0;
int pendingDosScan = -1;  // the second byte of an extended key for DosReadChar
KeyInterruptHandler keyVector = nullptr;
ShiftState shifts;
bool lShift = false, rShift = false;

// ---- script playback and the end of input ----
size_t nextAction = 0;
uint64_t lastInputTick = 0;
volatile std::sig_atomic_t quitRequested = 0;
std::atomic<bool> running = false;                     // from Start until Finish is done
std::atomic<int> stopCode = 0;                         // the code of the stop under way
inline constexpr uint64_t kNoInputLimitTicks = 42052;  // ten minutes of refreshes

// ---- stdout echo of the text console ----
bool stdoutLineOpen = false;
bool stdoutGone = false;      // a write failed: nothing more goes there
bool stdoutTerminal = false;  // stdout was a terminal when the run began
std::string stopMessage;      // text written since the last clear, for a message box

size_t memoryLimit = SIZE_MAX;
size_t memoryInUse = 0;

// The script is over once its last action has run and its last tick has come.
bool ScriptExhausted() { return nextAction >= config.script.actions.size() && Tick() >= config.script.endTick; }

void DefaultPalette() {
  // The VGA BIOS's mode-19 table: the 16 text colours, a grey ramp, then nine
  // hue wheels of 24 colours (three intensities by three saturations), then black.
  static const uint8_t ega[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
                                     {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                     {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  static const uint8_t grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) std::memcpy(machine.dac[i], ega[i], 3);
  for (int i = 0; i < 16; ++i) machine.dac[16 + i][0] = machine.dac[16 + i][1] = machine.dac[16 + i][2] = grey[i];
  // The five levels of each wheel, from its lowest component to its highest,
  // as the BIOS's table has them (they are not evenly rounded steps).
  static const uint8_t levels[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                       {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                       {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  int index = 32;
  for (const auto& ramp : levels) {
    const uint8_t hi = ramp[4], lo = ramp[0];
    // Around the wheel: blue, magenta, red, yellow, green, cyan, back to blue.
    for (int step = 0; step < 24; ++step) {
      int side = step / 4, k = step % 4;
      uint8_t r, g, b;
      switch (side) {
        case 0: r = ramp[k], g = lo, b = hi; break;
        case 1: r = hi, g = lo, b = ramp[4 - k]; break;
        case 2: r = hi, g = ramp[k], b = lo; break;
        case 3: r = ramp[4 - k], g = hi, b = lo; break;
        case 4: r = lo, g = hi, b = ramp[k]; break;
        default: r = lo, g = ramp[4 - k], b = hi; break;
      }
      machine.dac[index][0] = r, machine.dac[index][1] = g, machine.dac[index][2] = b;
      ++index;
    }
  }
  for (; index < 256; ++index) std::memset(machine.dac[index], 0, 3);
}

// After writing to stdout. A reader that went away (a closed pipe, a terminal
// that hung up) ends the run as a stop asked for from outside would; any other
// failure is an output that failed.
void CheckStdout() {
  if (stdoutGone || !std::ferror(stdout)) return;
  stdoutGone = true;
  if (errno == EPIPE || (errno == EIO && stdoutTerminal))
    RequestQuit();
  else
    session::OutputFailed("standard output", errno);
}

void PutStdout(std::string_view text) {
  if (stdoutGone) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  CheckStdout();
}

void FlushStdout() {
  if (stdoutGone) return;
  std::fflush(stdout);
  CheckStdout();
}

void EndStdoutLine() {
  if (stdoutLineOpen) {
    PutStdout("\n");
    stdoutLineOpen = false;
  }
}

void ScrollText() {
  std::memmove(&machine.text[0], &machine.text[1], sizeof(TextCell) * kTextColumns * (kTextRows - 1));
  for (auto& cell : machine.text[kTextRows - 1]) cell = TextCell{' ', machine.textAttribute};
  machine.cursorRow = kTextRows - 1;
}

// The buffer is 16 words between the head and tail pointers, and head = tail
// means empty, so the BIOS can keep only 15 keys waiting: a 16th is dropped
// (the PC beeps).
inline constexpr int kBiosBufferKeys = 15;

void PutBiosWord(uint16_t word) {
  if (word == 0 || biosCount == kBiosBufferKeys) return;
  biosBuffer[(biosHead + biosCount) % 16] = word;
  ++biosCount;
}

void SendBytes(std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) keyVector(b);
}

void RunScriptActions() {
  const uint64_t tick = Tick();
  while (nextAction < config.script.actions.size() && config.script.actions[nextAction].tick <= tick) {
    const ScriptAction& a = config.script.actions[nextAction++];
    if (a.kind == ScriptAction::Shot) {
      session::Shot(a.file);
    } else {
      DeliverKey(a.key, a.kind == ScriptAction::KeyDown, a.character, a.repeat);
    }
  }
}

// Everything that happens at every host call: script events that are due and
// a requested stop.
void Pump() {
  RunScriptActions();
  if (quitRequested) {
    quitRequested = 0;
    Exit(0);
  }
}

// A refresh has begun at machine.now.
void RefreshBegins() {
  const uint64_t tick = Tick();
  session::OnRefresh(tick);
  if (backend) backend->Refresh(tick);
  // The backend's events are handed over here and nowhere else: a recording
  // keeps only an event's tick, and a replay delivers a tick's events at its
  // first host call, which is this one. Delivered at any later call, a key
  // pressed and released within one refresh could be seen down live and never
  // in the replay. A live backend sleeps in Refresh until the refresh is due,
  // so what arrived meanwhile is delivered as soon as before; only an event
  // that arrives during the tick's own work waits for the next refresh.
  RunScriptActions();
  if (backend) backend->Poll();
  Pump();
  if (!backend || !backend->Live()) {
    if (ScriptExhausted() && tick - lastInputTick >= kNoInputLimitTicks) {
      std::fprintf(stderr, "input ended at tick %llu\n", static_cast<unsigned long long>(tick));
      Exit(3);
    }
  }
}

void AdvanceTo(uint64_t target) {
  while (true) {
    uint64_t next = (machine.now / kUnitsPerRefresh + 1) * kUnitsPerRefresh;
    if (next > target) break;
    machine.now = next;
    RefreshBegins();
  }
  machine.now = std::max(machine.now, target);
  Pump();
}

// A blocking key read with nothing to read: headless, an exhausted script ends the run.
void WaitForBiosKey() {
  while (biosCount == 0) {
    if ((!backend || !backend->Live()) && ScriptExhausted()) {
      std::fprintf(stderr, "input ended at tick %llu\n", static_cast<unsigned long long>(Tick()));
      Exit(3);
    }
    WaitNextRefresh();
  }
}

}  // namespace

// ---- time ----

uint64_t Now() { return machine.now; }
uint64_t Tick() { return machine.now / kUnitsPerRefresh; }
bool InRetrace() { return machine.now % kUnitsPerRefresh < kRetraceUnits; }
void WaitNextRefresh() { AdvanceTo((machine.now / kUnitsPerRefresh + 1) * kUnitsPerRefresh); }
void WaitRetraceEnd() {
  uint64_t into = machine.now % kUnitsPerRefresh;
  if (into < kRetraceUnits) AdvanceTo(machine.now - into + kRetraceUnits);
}
void WaitMicroseconds(uint32_t us) { AdvanceTo(machine.now + us * kUnitsPerMicrosecond); }

TimeOfDay GetTimeOfDay() {
  TimeOfDay start = config.clock.value_or(TimeOfDay{0, 0, 0, 0});
  uint64_t hundredths = ((start.hours * 60ULL + start.minutes) * 60ULL + start.seconds) * 100ULL + start.hundredths;
  hundredths += machine.now / (kUnitsPerSecond / 100);
  hundredths %= 24ULL * 60 * 60 * 100;
  TimeOfDay t;
  t.hundredths = static_cast<uint8_t>(hundredths % 100);
  t.seconds = static_cast<uint8_t>(hundredths / 100 % 60);
  t.minutes = static_cast<uint8_t>(hundredths / 6000 % 60);
  t.hours = static_cast<uint8_t>(hundredths / 360000);
  return t;
}

// ---- display ----

uint8_t* DisplayMemory() { return machine.display; }

void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  machine.dac[index][0] = red & 63;
  machine.dac[index][1] = green & 63;
  machine.dac[index][2] = blue & 63;
}

void GetDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  red = machine.dac[index][0];
  green = machine.dac[index][1];
  blue = machine.dac[index][2];
}

void SetVideoMode(uint8_t mode) {
  machine.mode = mode;
  if (mode == 19) {
    std::memset(machine.display, 0, sizeof machine.display);
    DefaultPalette();
  } else {
    TextClear();
  }
}

uint8_t VideoMode() { return machine.mode; }

// ---- keyboard ----

bool BiosKeyAvailable() {
  Pump();
  return biosCount > 0;
}

uint16_t BiosReadKey() {
  Pump();
  WaitForBiosKey();
  uint16_t word = biosBuffer[biosHead];
  biosHead = (biosHead + 1) % 16;
  --biosCount;
  return word;
}

uint8_t DosReadChar() {
  if (pendingDosScan >= 0) {
    uint8_t scan = static_cast<uint8_t>(pendingDosScan);
    pendingDosScan = -1;
    return scan;
  }
  uint16_t word = BiosReadKey();
  uint8_t ch = word & 0xFF;
  if (ch == 0x00 || ch == 0xE0) {
    pendingDosScan = word >> 8;
    return 0;
  }
  return ch;
}

KeyInterruptHandler GetKeyVector() { return keyVector; }
void SetKeyVector(KeyInterruptHandler handler) { keyVector = handler; }

void DeliverKey(KeyCode key, bool down, int character, bool repeat) {
  lastInputTick = Tick();
  session::OnKey(key, down, character, repeat);
  if (keyVector != nullptr) {
    if (key == kPauseKey) {
      if (down) SendBytes({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5});
      return;
    }
    const uint8_t scan = key & 0x7F;
    if (key & kExtended) keyVector(0xE0);
    keyVector(static_cast<uint8_t>(down ? scan : scan | 0x80));
    return;
  }
  // The BIOS's own handler: shift states and the key buffer.
  switch (key) {
    case keys::LShift: lShift = down; break;
    case keys::RShift: rShift = down; break;
    case keys::LCtrl:
    case keys::RCtrl: shifts.ctrl = down; break;
    case keys::LAlt:
    case keys::RAlt: shifts.alt = down; break;
    case keys::NumLock:
      if (down && !repeat) shifts.numLock = !shifts.numLock;
      break;
    case keys::CapsLock:
      if (down && !repeat) shifts.capsLock = !shifts.capsLock;
      break;
    default: break;
  }
  shifts.shift = lShift || rShift;
  if (!down) return;
  // A character the layout typed (with AltGr too) comes with the key's own scan
  // code, not the one Alt or Ctrl would give the US key.
  ShiftState typed = shifts;
  if (character >= 0) typed.alt = typed.ctrl = false;
  uint16_t word = UsLayoutWord(key, typed);
  if (word != 0 && character >= 0) word = static_cast<uint16_t>((word & 0xFF00) | (character & 0xFF));
  PutBiosWord(word);
}

void RequestQuit() { quitRequested = 1; }
bool QuitRequested() { return quitRequested != 0; }

// ---- text console ----

void TextClear() {
  EndStdoutLine();
  for (auto& row : machine.text)
    for (auto& cell : row) cell = TextCell{' ', machine.textAttribute};
  machine.cursorRow = machine.cursorColumn = 0;
  stopMessage.clear();
}

void TextSetColor(uint8_t attribute) { machine.textAttribute = attribute; }

void TextWrite(std::string_view cp437) {
  for (char ch : cp437) {
    machine.text[machine.cursorRow][machine.cursorColumn] = TextCell{static_cast<uint8_t>(ch), machine.textAttribute};
    if (++machine.cursorColumn == kTextColumns) {
      machine.cursorColumn = 0;
      if (++machine.cursorRow == kTextRows) ScrollText();
    }
  }
  std::string utf8 = Cp437ToUtf8(cp437);
  PutStdout(utf8);
  stopMessage += utf8;
  if (!cp437.empty()) stdoutLineOpen = true;
}

void TextNewLine() {
  machine.cursorColumn = 0;
  if (++machine.cursorRow == kTextRows) ScrollText();
  PutStdout("\n");
  FlushStdout();
  stdoutLineOpen = false;
  stopMessage += '\n';
}

// ---- memory ----

void* AllocateBlock(size_t bytes) {
  if (bytes > memoryLimit || memoryInUse > memoryLimit - bytes) return nullptr;
  auto* block = static_cast<size_t*>(std::malloc(bytes + sizeof(size_t) * 2));
  if (block == nullptr) return nullptr;
  block[0] = bytes;
  memoryInUse += bytes;
  return block + 2;
}

void FreeBlock(void* p) {
  if (p == nullptr) return;
  auto* block = static_cast<size_t*>(p) - 2;
  memoryInUse -= block[0];
  std::free(block);
}

void SetMemoryLimit(size_t bytes) { memoryLimit = bytes; }

// ---- files ----

std::string DataFile(std::string_view name) {
  const std::filesystem::path dir(config.dataDir);
  return FindIgnoringCase(dir, name).value_or(dir / std::string(name)).string();
}

// ---- exit ----

void Exit(int code) { throw ProcessExit{code}; }

void RuntimeError(int code, std::string_view reason) {
  if (machine.mode != 3) SetVideoMode(3);
  std::string line = "Runtime error " + std::to_string(code) + ": " + std::string(reason);
  TextWrite(line);
  TextNewLine();
  std::fprintf(stderr, "%s\n", line.c_str());
  Exit(code);
}

// ---- set-up ----

const Machine& GetMachine() { return machine; }

void Configure(Config c) { config = std::move(c); }

uint8_t MenuLanguage() { return config.language.value_or(0); }

void Start(std::unique_ptr<Backend> b) {
  backend = std::move(b);
  stopCode = 0;
  running = true;
  stdoutTerminal = isatty(STDOUT_FILENO) != 0;
  session::Begin(config);
}

Backend* CurrentBackend() { return backend.get(); }

int Finish(int code) {
  keyVector = nullptr;
  EndStdoutLine();
  FlushStdout();
  // An output that failed makes an otherwise orderly end a failure; a run-time
  // error keeps its own number.
  if (!session::End() && (code == 0 || code == 3)) code = kOutputFailedStatus;
  stopCode = code;
  if (backend) {
    backend->Shutdown(code, stopMessage);
    backend.reset();
  }
  running = false;
  return code;
}

bool Running() { return running; }

void AbandonRun(int code) {
  if (ftrylockfile(stdout) == 0) {
    std::fflush(stdout);
    funlockfile(stdout);
  }
  session::Abandon();
  std::_Exit(code);
}

int StopCode() { return stopCode; }

void ResetMachine() {
  machine = Machine{};
  biosHead = biosCount = 0;
  pendingDosScan = -1;
  keyVector = nullptr;
  shifts = ShiftState{};
  lShift = rShift = false;
  nextAction = 0;
  lastInputTick = 0;
  quitRequested = 0;
  stdoutLineOpen = false;
  stdoutGone = false;
  stopMessage.clear();
  memoryLimit = SIZE_MAX;
}

}  // namespace host
