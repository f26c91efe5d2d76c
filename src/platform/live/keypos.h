// keypos.h — the PC keyboard by position, for every live backend: the keys a
// modern keyboard reports (USB usage ids, which SDL's scancodes are, and the
// KeyboardEvent.code names of browsers) as set-1 keys; which keys type a
// character of the player's layout; and the keys the host keeps for itself.
//
// Usage: KeyFromUsbUsage(82) and KeyFromDomCode("ArrowUp") both give E0h|48h,
// the grey Up, whatever the layout; nullopt for keys the PC keyboard lacks.
// TextKindOf(key) tells whether a key's character comes from the layout's text.
// HotkeyOf(key, alt) answers the frontend's own keys, which never reach the program.
#pragma once

#include <optional>
#include <string_view>

#include "host/keys.h"

namespace platform {
using namespace ::host;

std::optional<KeyCode> KeyFromUsbUsage(int usage);
std::optional<KeyCode> KeyFromDomCode(std::string_view code);

// The kind of character a key types, which decides whether it waits for text.
enum class KeyText {
  None,    // Esc, Enter, Tab, Backspace, modifiers, function and grey keys: the US table's word
  Layout,  // letters, digits, punctuation, Space: the character comes from the layout's text
  Keypad,  // the keypad's digits and point: text with NumLock on, character 00h without
};
KeyText TextKindOf(KeyCode key);

// The BIOS character of a key down, one rule for every live backend (a backend
// only turns its platform's text into code page 437). CharacterSource gives
// KeyText::None when the US table's word stands (character -1): for a key that
// types nothing, with `usWord` (Ctrl or the left Alt held, or a key wired to
// another) and while the program's own key handler is installed, which wants no
// characters (`wantsCharacters` false). Otherwise the key's text decides:
// TypedCharacter(kind, cp437) with the character it typed (-1 for none, or one
// code page 437 lacks) gives nullopt for a key that types nothing (a dead key,
// the euro sign), and 00h for a keypad key without text (NumLock off).
KeyText CharacterSource(KeyCode key, bool usWord, bool wantsCharacters);
std::optional<int> TypedCharacter(KeyText kind, int cp437);

// The frontend's own keys: F1 opens the window's menu, Alt+Enter and F11 toggle
// fullscreen, F12 takes a screenshot, Pause holds the whole machine, F5 saves a
// state, F9 loads the newest and F8 held rewinds (the program acts on no
// function key). Their presses and releases are never delivered to the program.
enum class Hotkey { None, ToggleFullscreen, Screenshot, Pause, SaveState, LoadState, Rewind, Menu };
Hotkey HotkeyOf(KeyCode key, bool alt);

}  // namespace platform
