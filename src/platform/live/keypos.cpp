/*
 * Translates key positions, reported as USB usages or DOM codes, into the program's key codes, and
 * then decides what such a key means. Both lookups scan the same table, so the two kinds of input
 * agree on a key. For text, CharacterSource says where a key's character should come from, using
 * TextKindOf, and TypedCharacter settles the result once the character is known or found missing.
 * HotkeyOf is independent of the text path. Nothing here keeps state between calls.
 */
#include "platform/live/keypos.h"

namespace platform {
using namespace ::host;
namespace {

// One row ties both outside names to a key code. Several rows may share a code: usages 49 and 50
// both give 0x2B.
struct Position {
  int usage;                 // USB HID keyboard page usage id (SDL_Scancode has the same values)
  std::string_view domCode;  // KeyboardEvent.code
  KeyCode key;
};

// By position on a 102-key PC keyboard. Both USB usages and DOM codes name
// keys by where a US keyboard has them; a Finnish or German keyboard reports
// the same usage for the key in the same place.
constexpr Position kPositions[] = {
    {41, "Escape", 0x01},
    {30, "Digit1", 0x02},
    {31, "Digit2", 0x03},
    {32, "Digit3", 0x04},
    {33, "Digit4", 0x05},
    {34, "Digit5", 0x06},
    {35, "Digit6", 0x07},
    {36, "Digit7", 0x08},
    {37, "Digit8", 0x09},
    {38, "Digit9", 0x0A},
    {39, "Digit0", 0x0B},
    {45, "Minus", 0x0C},
    {46, "Equal", 0x0D},
    {42, "Backspace", 0x0E},
    {43, "Tab", 0x0F},
    {20, "KeyQ", 0x10},
    {26, "KeyW", 0x11},
    {8, "KeyE", 0x12},
    {21, "KeyR", 0x13},
    {23, "KeyT", 0x14},
    {28, "KeyY", 0x15},
    {24, "KeyU", 0x16},
    {12, "KeyI", 0x17},
    {18, "KeyO", 0x18},
    {19, "KeyP", 0x19},
    {47, "BracketLeft", 0x1A},
    {48, "BracketRight", 0x1B},
    {40, "Enter", 0x1C},
    {224, "ControlLeft", 0x1D},
    {4, "KeyA", 0x1E},
    {22, "KeyS", 0x1F},
    {7, "KeyD", 0x20},
    {9, "KeyF", 0x21},
    {10, "KeyG", 0x22},
    {11, "KeyH", 0x23},
    {13, "KeyJ", 0x24},
    {14, "KeyK", 0x25},
    {15, "KeyL", 0x26},
    {51, "Semicolon", 0x27},
    {52, "Quote", 0x28},
    {53, "Backquote", 0x29},
    {225, "ShiftLeft", 0x2A},
    {49, "Backslash", 0x2B},
    {50, "", 0x2B},
    {29, "KeyZ", 0x2C},
    {27, "KeyX", 0x2D},
    {6, "KeyC", 0x2E},
    {25, "KeyV", 0x2F},
    {5, "KeyB", 0x30},
    {17, "KeyN", 0x31},
    {16, "KeyM", 0x32},
    {54, "Comma", 0x33},
    {55, "Period", 0x34},
    {56, "Slash", 0x35},
    {229, "ShiftRight", 0x36},
    {85, "NumpadMultiply", 0x37},
    {226, "AltLeft", 0x38},
    {44, "Space", 0x39},
    {57, "CapsLock", 0x3A},
    {58, "F1", 0x3B},
    {59, "F2", 0x3C},
    {60, "F3", 0x3D},
    {61, "F4", 0x3E},
    {62, "F5", 0x3F},
    {63, "F6", 0x40},
    {64, "F7", 0x41},
    {65, "F8", 0x42},
    {66, "F9", 0x43},
    {67, "F10", 0x44},
    {83, "NumLock", 0x45},
    {71, "ScrollLock", 0x46},
    {95, "Numpad7", 0x47},
    {96, "Numpad8", 0x48},
    {97, "Numpad9", 0x49},
    {86, "NumpadSubtract", 0x4A},
    {92, "Numpad4", 0x4B},
    {93, "Numpad5", 0x4C},
    {94, "Numpad6", 0x4D},
    {87, "NumpadAdd", 0x4E},
    {89, "Numpad1", 0x4F},
    {90, "Numpad2", 0x50},
    {91, "Numpad3", 0x51},
    {98, "Numpad0", 0x52},
    {99, "NumpadDecimal", 0x53},
    {100, "IntlBackslash", 0x56},
    {68, "F11", 0x57},
    {69, "F12", 0x58},
    // The grey keys, which the keyboard sends after an E0h prefix.
    {88, "NumpadEnter", kExtended | 0x1C},
    {228, "ControlRight", kExtended | 0x1D},
    {84, "NumpadDivide", kExtended | 0x35},
    {230, "AltRight", kExtended | 0x38},
    {74, "Home", kExtended | 0x47},
    {82, "ArrowUp", kExtended | 0x48},
    {75, "PageUp", kExtended | 0x49},
    {80, "ArrowLeft", kExtended | 0x4B},
    {79, "ArrowRight", kExtended | 0x4D},
    {77, "End", kExtended | 0x4F},
    {81, "ArrowDown", kExtended | 0x50},
    {78, "PageDown", kExtended | 0x51},
    {73, "Insert", kExtended | 0x52},
    {76, "Delete", kExtended | 0x53},
    {72, "Pause", kPauseKey},
};

}  // namespace

// The first matching row wins, so a usage must not be listed twice. One that is not in the table
// gives nullopt, which callers have to handle.
std::optional<KeyCode> KeyFromUsbUsage(int usage) {
  for (const Position& p : kPositions)
    if (p.usage == usage) return p.key;
  return std::nullopt;
}

std::optional<KeyCode> KeyFromDomCode(std::string_view code) {
  // An empty code names no key and is turned away before any row is compared.
  if (code.empty()) return std::nullopt;
  for (const Position& p : kPositions)
    if (p.domCode == code) return p.key;
  return std::nullopt;
}

KeyText TextKindOf(KeyCode key) {
  // Tested first because grey keys share low bytes with the keypad: Home is kExtended | 0x47,
  // Numpad7 plain 0x47. Of the extended keys, the keypad's divide alone takes its character from
  // the layout.
  if (key & kExtended) return key == (kExtended | 0x35) ? KeyText::Layout : KeyText::None;
  // 0x4A and 0x4E are the keypad's minus and plus. They lie inside the range but fall through to
  // Layout, unlike the digits and the decimal key around them.
  if (key >= 0x47 && key <= 0x53 && key != 0x4A && key != 0x4E) return KeyText::Keypad;
  if (IsShiftKey(key)) return KeyText::None;
  if (key == keys::Esc || key == keys::Backspace || key == keys::Tab || key == keys::Enter) return KeyText::None;
  if (key >= 0x3B && key <= 0x44) return KeyText::None;  // F1..F10
  if (key == 0x57 || key == 0x58) return KeyText::None;  // F11, F12
  // Whatever no test above has claimed counts as a layout key, so a new key that types nothing
  // needs a test of its own.
  return KeyText::Layout;
}

KeyText CharacterSource(KeyCode key, bool usWord, bool wantsCharacters) {
  // Either condition alone is enough for None; the key's own kind matters only when usWord is
  // false and wantsCharacters is true.
  return usWord || !wantsCharacters ? KeyText::None : TextKindOf(key);
}

std::optional<int> TypedCharacter(KeyText kind, int cp437) {
  // A negative cp437 means there is no character; 0 is a valid one and is passed on.
  if (cp437 >= 0) return cp437;
  // A keypad key without a character still yields 0, while other kinds yield nullopt, so the
  // caller can tell the two apart.
  if (kind == KeyText::Keypad) return 0;
  return std::nullopt;
}

Hotkey HotkeyOf(KeyCode key, bool alt) {
  // Alt counts for the two Enter keys alone. Plain Enter falls through to None, and the function
  // keys below act with or without Alt.
  if ((key == keys::Enter || key == keys::KpEnter) && alt) return Hotkey::ToggleFullscreen;
  if (key == 0x57) return Hotkey::ToggleFullscreen;  // F11, as players expect of a window
  if (key == 0x58) return Hotkey::Screenshot;        // F12
  if (key == kPauseKey) return Hotkey::Pause;
  if (key == 0x3F) return Hotkey::SaveState;  // F5
  if (key == 0x43) return Hotkey::LoadState;  // F9
  if (key == 0x42) return Hotkey::Rewind;     // F8, held
  if (key == 0x3B) return Hotkey::Menu;       // F1
  return Hotkey::None;
}

}  // namespace platform
