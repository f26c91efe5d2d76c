#include "host/sdl/keymap.h"

#include "host/backend.h"
#include "host/cp437.h"

namespace host::sdl {
namespace {

struct Mapping {
  SDL_Scancode scancode;
  KeyCode key;
};

// By position on a 102-key PC keyboard. SDL's scancodes follow the USB usage
// table, which names keys by where a US keyboard has them; a Finnish or German
// keyboard sends the same scancode for the key in the same place.
constexpr Mapping kMap[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04}, {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08}, {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C}, {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F}, {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13}, {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17}, {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D}, {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21}, {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25}, {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_NONUSHASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42}, {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49}, {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58},
    // The grey keys, which the keyboard sends after an E0h prefix.
    {SDL_SCANCODE_KP_ENTER, kExtended | 0x1C}, {SDL_SCANCODE_RCTRL, kExtended | 0x1D},
    {SDL_SCANCODE_KP_DIVIDE, kExtended | 0x35}, {SDL_SCANCODE_RALT, kExtended | 0x38},
    {SDL_SCANCODE_HOME, kExtended | 0x47}, {SDL_SCANCODE_UP, kExtended | 0x48},
    {SDL_SCANCODE_PAGEUP, kExtended | 0x49}, {SDL_SCANCODE_LEFT, kExtended | 0x4B},
    {SDL_SCANCODE_RIGHT, kExtended | 0x4D}, {SDL_SCANCODE_END, kExtended | 0x4F},
    {SDL_SCANCODE_DOWN, kExtended | 0x50}, {SDL_SCANCODE_PAGEDOWN, kExtended | 0x51},
    {SDL_SCANCODE_INSERT, kExtended | 0x52}, {SDL_SCANCODE_DELETE, kExtended | 0x53},
    {SDL_SCANCODE_PAUSE, kPauseKey},
};

// Decodes the UTF-8 sequences of `utf8` one by one and keeps the last.
char32_t LastCodePoint(const char* utf8) {
  char32_t last = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    char32_t c = *p;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra) c &= 0x3F >> extra;
    ++p;
    for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p) c = c << 6 | (*p & 0x3F);
    if (extra == 0) last = c;
  }
  return last;
}

}  // namespace

std::optional<KeyCode> KeyFromScancode(SDL_Scancode scancode) {
  for (const Mapping& m : kMap)
    if (m.scancode == scancode) return m.key;
  return std::nullopt;
}

KeyText TextKindOf(KeyCode key) {
  if (key & kExtended) return key == (kExtended | 0x35) ? KeyText::Layout : KeyText::None;
  if (key >= 0x47 && key <= 0x53 && key != 0x4A && key != 0x4E) return KeyText::Keypad;
  switch (key) {
    case 0x01: case 0x0E: case 0x0F: case 0x1C: case 0x1D: case 0x2A: case 0x36: case 0x38:
    case 0x3A: case 0x45: case 0x46:
      return KeyText::None;
    default:
      break;
  }
  if (key >= 0x3B && key <= 0x44) return KeyText::None;  // F1..F10
  if (key == 0x57 || key == 0x58) return KeyText::None;  // F11, F12
  return KeyText::Layout;
}

Hotkey HotkeyOf(SDL_Scancode scancode, Uint16 modifiers) {
  if ((scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) && (modifiers & KMOD_ALT))
    return Hotkey::ToggleFullscreen;
  if (scancode == SDL_SCANCODE_F12) return Hotkey::Screenshot;
  return Hotkey::None;
}

int LastCharacterCp437(const char* utf8) {
  char32_t c = LastCodePoint(utf8);
  return c == 0 ? -1 : UnicodeToCp437(c);
}

KeyReader::KeyReader(Sink sink, Predicate wantsCharacters)
    : sink_(sink ? std::move(sink) : Sink([](KeyCode k, bool d, int c, bool r) { DeliverKey(k, d, c, r); })),
      wantsCharacters_(wantsCharacters ? std::move(wantsCharacters)
                                       : Predicate([] { return GetKeyVector() == nullptr; })) {}

void KeyReader::Send(KeyCode key, bool down, int character, bool repeat) { sink_(key, down, character, repeat); }

void KeyReader::Flush() {
  if (!pending_) return;
  if (pending_->kind == KeyText::Keypad) {
    // No text: NumLock is off, and the keypad's keys give character 00h.
    Send(pending_->key, true, 0, pending_->repeat);
  } else {
    // A layout key that typed nothing (a dead key) puts nothing in the buffer.
    textless_ = pending_;
  }
  pending_.reset();
}

void KeyReader::OnKeyDown(SDL_Scancode scancode, Uint16 modifiers, bool repeat) {
  Flush();
  textless_.reset();
  std::optional<KeyCode> key = KeyFromScancode(scancode);
  if (!key) return;
  const KeyText kind = TextKindOf(*key);
  // AltGr (right Alt, or Ctrl+Alt on some systems) types characters; Ctrl and
  // the left Alt make the BIOS's own control and Alt words.
  const bool altGr = (modifiers & (KMOD_MODE | KMOD_RALT)) != 0;
  const bool command = (modifiers & (KMOD_CTRL | KMOD_LALT)) != 0 && !altGr;
  if (kind == KeyText::None || command || !wantsCharacters_()) {
    Send(*key, true, -1, repeat);
    return;
  }
  pending_ = Pending{*key, kind, repeat};
}

void KeyReader::OnKeyUp(SDL_Scancode scancode) {
  Flush();
  if (std::optional<KeyCode> key = KeyFromScancode(scancode)) Send(*key, false, -1, false);
}

void KeyReader::OnText(const char* utf8) {
  std::optional<Pending>& waiting = pending_ ? pending_ : textless_;
  if (!waiting) return;
  const int character = LastCharacterCp437(utf8);
  const Pending key = *waiting;
  waiting.reset();
  // A character code page 437 lacks (the euro sign) types nothing.
  if (character >= 0) Send(key.key, true, character, key.repeat);
}

void KeyReader::EndOfEvents() { Flush(); }

}  // namespace host::sdl
