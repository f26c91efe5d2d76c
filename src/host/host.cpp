// The emulated PC: clock, display memory and DAC, keyboard, text console, heap, exit.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include "host/cp437.h"
#include "host/datafile.h"
#include "host/machine.h"
#include "host/romfont.h"
#include "host/testing.h"

namespace host {
namespace {

Machine machine;
MachineHooks noHooks;
MachineHooks* hooks = &noHooks;
// Counts power-ons. A block carries the count of the machine that handed it
// out, so that one freed after a reset leaves the new machine's heap alone.
size_t powerOns = 0;
// Every block handed out and not yet given back, of any power-on, so that a
// restart of the program can take back what the old run still held.
std::unordered_set<void*> liveBlocks;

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
  BiosKeyboard& k = machine.keyboard;
  if (word == 0 || k.count == kBiosBufferKeys) return;
  k.buffer[(k.head + k.count) % 16] = word;
  ++k.count;
}

void SendBytes(std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) machine.keyVector(b);
}

// Time moves to `target`, each refresh it passes begun on the way.
void AdvanceTo(uint64_t target) {
  while (true) {
    uint64_t next = (machine.now / kUnitsPerRefresh + 1) * kUnitsPerRefresh;
    if (next > target) break;
    machine.now = next;
    hooks->RefreshBegins(Tick());
  }
  machine.now = std::max(machine.now, target);
  hooks->Pump();
}

// A blocking key read with nothing to read: the run may end it (headless, an
// exhausted script), else time runs on until a key comes.
void WaitForBiosKey() {
  while (machine.keyboard.count == 0) {
    hooks->WaitingForKey();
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
  uint64_t hundredths = machine.timeOfDayAtStart + machine.now / (kUnitsPerSecond / 100);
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
  hooks->Pump();
  return machine.keyboard.count > 0;
}

uint16_t BiosReadKey() {
  hooks->Pump();
  WaitForBiosKey();
  BiosKeyboard& k = machine.keyboard;
  uint16_t word = k.buffer[k.head];
  k.head = (k.head + 1) % 16;
  --k.count;
  return word;
}

uint8_t DosReadChar() {
  BiosKeyboard& k = machine.keyboard;
  if (k.pendingDosScan >= 0) {
    uint8_t scan = static_cast<uint8_t>(k.pendingDosScan);
    k.pendingDosScan = -1;
    return scan;
  }
  uint16_t word = BiosReadKey();
  uint8_t ch = word & 0xFF;
  if (ch == 0x00 || ch == 0xE0) {
    k.pendingDosScan = word >> 8;
    return 0;
  }
  return ch;
}

KeyInterruptHandler GetKeyVector() { return machine.keyVector; }
void SetKeyVector(KeyInterruptHandler handler) { machine.keyVector = handler; }

void DeliverKey(KeyCode key, bool down, int character, bool repeat) {
  hooks->KeyDelivered(key, down, character, repeat);
  if (machine.keyVector != nullptr) {
    if (key == kPauseKey) {
      if (down) SendBytes({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5});
      return;
    }
    const uint8_t scan = key & 0x7F;
    if (key & kExtended) machine.keyVector(0xE0);
    machine.keyVector(static_cast<uint8_t>(down ? scan : scan | 0x80));
    return;
  }
  // The BIOS's own handler: shift states and the key buffer.
  BiosKeyboard& k = machine.keyboard;
  ShiftState& shifts = k.shifts;
  switch (key) {
    case keys::LShift: k.leftShift = down; break;
    case keys::RShift: k.rightShift = down; break;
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
  shifts.shift = k.leftShift || k.rightShift;
  if (!down) return;
  // A character the layout typed (with AltGr too) comes with the key's own scan
  // code, not the one Alt or Ctrl would give the US key.
  ShiftState typed = shifts;
  if (character >= 0) typed.alt = typed.ctrl = false;
  uint16_t word = UsLayoutWord(key, typed);
  if (word != 0 && character >= 0) word = static_cast<uint16_t>((word & 0xFF00) | (character & 0xFF));
  PutBiosWord(word);
}

// ---- text console ----

void TextClear() {
  for (auto& row : machine.text)
    for (auto& cell : row) cell = TextCell{' ', machine.textAttribute};
  machine.cursorRow = machine.cursorColumn = 0;
  hooks->ConsoleClear();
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
  hooks->ConsoleWrite(Cp437ToUtf8(cp437));
}

void TextNewLine() {
  machine.cursorColumn = 0;
  if (++machine.cursorRow == kTextRows) ScrollText();
  hooks->ConsoleNewLine();
}

// ---- resume points ----

void AtResumePoint(ResumePoint where) { hooks->AtResumePoint(where); }

// ---- memory ----

// A block is two words of header, its size and the power-on it was handed out
// in, before the bytes the program gets.
void* AllocateBlock(size_t bytes) {
  if (bytes > machine.memoryLimit || machine.memoryInUse > machine.memoryLimit - bytes) return nullptr;
  auto* block = static_cast<size_t*>(std::malloc(bytes + sizeof(size_t) * 2));
  if (block == nullptr) return nullptr;
  block[0] = bytes;
  block[1] = powerOns;
  machine.memoryInUse += bytes;
  liveBlocks.insert(block);
  return block + 2;
}

bool ReserveBlock(size_t bytes) {
  if (bytes > machine.memoryLimit || machine.memoryInUse > machine.memoryLimit - bytes) return false;
  machine.memoryInUse += bytes;
  return true;
}

void ReleaseBlock(size_t bytes) { machine.memoryInUse -= std::min(bytes, machine.memoryInUse); }

void FreeBlock(void* p) {
  if (p == nullptr) return;
  auto* block = static_cast<size_t*>(p) - 2;
  if (block[1] == powerOns) machine.memoryInUse -= block[0];
  liveBlocks.erase(block);
  std::free(block);
}

// ---- files ----

std::string DataFile(std::string_view name) {
  const std::filesystem::path dir = PathFromUtf8(hooks->DataDirectory());
  const std::optional<std::filesystem::path> found = FindDataFile(dir, name, machine.menuLanguage);
  // The file as found (an English run's alku2.en.pcx, a folder's MENU.PCX):
  // what a state of this run depends on.
  hooks->DataFileNamed(found ? Utf8Text(found->filename()) : std::string(name));
  return Utf8Text(found.value_or(dir / PathFromUtf8(name)));
}

std::FILE* OpenDataFile(std::string_view name) {
  const std::string path = DataFile(name);
  std::error_code ec;
  if (std::filesystem::is_directory(PathFromUtf8(path), ec)) return nullptr;
  return hooks->OpenDataFile(path);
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

// ---- the machine as a whole ----

const Machine& GetMachine() { return machine; }
Machine& WritableMachine() { return machine; }

void SetMachineHooks(MachineHooks* h) { hooks = h ? h : &noHooks; }

void SetTimeOfDayAtStart(TimeOfDay t) {
  machine.timeOfDayAtStart = ((t.hours * 60U + t.minutes) * 60U + t.seconds) * 100U + t.hundredths;
}

uint8_t MenuLanguage() { return machine.menuLanguage; }

void SetMenuLanguage(uint8_t language) { machine.menuLanguage = language; }

void ResetMachine() {
  machine = Machine{};
  ++powerOns;
}

void RestoreMachine(const Machine& kept) { machine = kept; }

void PowerCycle() {
  for (void* block : liveBlocks) std::free(block);
  liveBlocks.clear();
  ResetMachine();
}

void SetMemoryLimit(size_t bytes) { machine.memoryLimit = bytes; }

const uint8_t* RomFontTable(int rows) { return rows == 8 ? kRomFont8x8 : rows == 16 ? kRomFont8x16 : nullptr; }

}  // namespace host
