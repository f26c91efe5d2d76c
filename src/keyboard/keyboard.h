// keyboard.h — which keys are held during a game.
//
// Usage: ClearKeyTable(); InstallKeyHandler(); ... read KeyTable[scan] afresh at
// every test (1 while held) ...; RestoreKeyHandler(). Outside a game keys are read
// through the BIOS helpers of gfx/screen.h instead; while the handler is installed
// the BIOS sees no keys at all.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace keyboard {

// Every global of keyboard/ as a field of one value: reset makes it Memory{}
// afresh, a checkpoint is a copy, and two memories compare with ==.
struct Memory {
  // Indexed by set-1 scan code; written only by KeyHandler. volatile because
  // the handler runs "between any two instructions" of the game: every read
  // fetches the entry afresh.
  volatile uint8_t KeyTable[128] = {};
  host::KeyInterruptHandler SavedKeyVector = nullptr;  // the vector InstallKeyHandler found
  bool operator==(const Memory&) const = default;
};
extern Memory memory;

inline volatile uint8_t (&KeyTable)[128] = memory.KeyTable;

inline constexpr uint8_t kScanEsc = 1;
inline constexpr uint8_t kScanEnter = 28;
inline constexpr uint8_t kScanLeft = 75;
inline constexpr uint8_t kScanRight = 77;

void ClearKeyTable();           // all 128 entries 0
void InstallKeyHandler();       // saves the current key vector, installs KeyHandler
void RestoreKeyHandler();       // puts the saved vector back
void KeyHandler(uint8_t byte);  // the interrupt handler: one byte of scan-code set 1

}  // namespace keyboard
