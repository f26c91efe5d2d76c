// keys.h — the keys of the PC keyboard by name, their set-1 scan codes and the
// BIOS key words a US layout gives them.
//
// Usage: a key is a KeyCode: the set-1 scan code, with kExtended set for the grey
// keys that arrive after an E0 prefix. FindKey("Up") gives the code of a name
// used in input scripts; KeyName gives it back. UsLayoutWord gives the BIOS key
// word (scan << 8 | character) of a key with the given shift state, or 0 for a
// key that puts nothing in the BIOS buffer (Shift, Ctrl, Alt).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

using KeyCode = uint16_t;
inline constexpr KeyCode kExtended = 0xE000;
inline constexpr KeyCode kPauseKey = 0xE145;  // sends E1 1D 45 E1 9D C5 on press, nothing on release

namespace keys {
inline constexpr KeyCode Esc = 0x01, Backspace = 0x0E, Tab = 0x0F, Enter = 0x1C, LCtrl = 0x1D, LShift = 0x2A,
                         RShift = 0x36, LAlt = 0x38, Space = 0x39, CapsLock = 0x3A, NumLock = 0x45, B = 0x30;
inline constexpr KeyCode Up = kExtended | 0x48, Down = kExtended | 0x50, Left = kExtended | 0x4B,
                         Right = kExtended | 0x4D, KpEnter = kExtended | 0x1C, RCtrl = kExtended | 0x1D,
                         RAlt = kExtended | 0x38;
}  // namespace keys

struct ShiftState {
  bool shift = false, ctrl = false, alt = false, numLock = false, capsLock = false;
  bool operator==(const ShiftState&) const = default;
};

std::optional<KeyCode> FindKey(std::string_view name);  // names as in input scripts, case-insensitive
std::string_view KeyName(KeyCode key);                  // "" for a key without a script name
uint16_t UsLayoutWord(KeyCode key, const ShiftState& state);
// Ctrl, Shift, Alt and the lock keys of the main block: they change the shift
// state and put nothing in the BIOS buffer.
bool IsShiftKey(KeyCode key);
// The key and shift that type an ASCII character on a US layout.
struct TypedKey {
  KeyCode key;
  bool shift;
};
std::optional<TypedKey> KeyForCharacter(char c);

}  // namespace host
