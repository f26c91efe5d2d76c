#include "keyboard/keyboard.h"

#include "host/host.h"

namespace keyboard {

Memory memory;

namespace {
host::KeyInterruptHandler& SavedKeyVector = memory.SavedKeyVector;
}

void ClearKeyTable() {
  for (auto& entry : KeyTable) entry = 0;
}

void InstallKeyHandler() {
  SavedKeyVector = host::GetKeyVector();
  host::SetKeyVector(&KeyHandler);
}

void RestoreKeyHandler() { host::SetKeyVector(SavedKeyVector); }

void KeyHandler(uint8_t byte) {
  // Prefix bytes E0h and E1h are treated like break codes, so they clear
  // entries 96 and 97; the byte after an E0 then lands on the same entry as the
  // keypad key of that position (the grey arrows steer like the keypad's).
  if (byte < 0x80) {
    KeyTable[byte] = 1;
  } else {
    KeyTable[byte - 0x80] = 0;
  }
}

}  // namespace keyboard
