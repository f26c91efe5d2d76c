#include "platform/sdl/keymap.h"

#include "host/cp437.h"
#include "platform/backend.h"

namespace platform::sdl {
using namespace ::host;
namespace {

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
  // SDL's scancodes are the USB usage ids.
  return KeyFromUsbUsage(static_cast<int>(scancode));
}

Hotkey HotkeyOf(SDL_Scancode scancode, Uint16 modifiers) {
  const std::optional<KeyCode> key = KeyFromScancode(scancode);
  return key ? platform::HotkeyOf(*key, (modifiers & KMOD_ALT) != 0) : Hotkey::None;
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
  // No text came: a keypad key gives 00h; a layout key that typed nothing (a
  // dead key) puts nothing in the buffer, unless its text is only late.
  if (const std::optional<int> character = TypedCharacter(pending_->kind, -1))
    Send(pending_->key, true, *character, pending_->repeat);
  else
    textless_ = pending_;
  pending_.reset();
}

std::optional<KeyCode> KeyReader::KeyOf(SDL_Scancode scancode) const {
  const std::optional<KeyCode> physical = KeyFromScancode(scancode);
  if (!physical) return std::nullopt;
  return remap_.Apply(*physical);
}

void KeyReader::OnKeyDown(SDL_Scancode scancode, Uint16 modifiers, bool repeat) {
  Flush();
  textless_.reset();
  const std::optional<KeyCode> physical = KeyFromScancode(scancode);
  if (!physical) return;
  const std::optional<KeyCode> key = remap_.Apply(*physical);
  // AltGr (right Alt, or Ctrl+Alt on some systems) types characters; Ctrl and
  // the left Alt make the BIOS's own control and Alt words.
  const bool altGr = (modifiers & (KMOD_MODE | KMOD_RALT)) != 0;
  const bool command = (modifiers & (KMOD_CTRL | KMOD_LALT)) != 0 && !altGr;
  const KeyText kind = CharacterSource(*key, command || remap_.Remapped(*physical), wantsCharacters_());
  if (kind == KeyText::None) {
    Send(*key, true, -1, repeat);
    return;
  }
  pending_ = Pending{*key, kind, repeat};
}

void KeyReader::OnKeyUp(SDL_Scancode scancode) {
  Flush();
  if (std::optional<KeyCode> key = KeyOf(scancode)) Send(*key, false, -1, false);
}

void KeyReader::OnText(const char* utf8) {
  std::optional<Pending>& waiting = pending_ ? pending_ : textless_;
  if (!waiting) return;
  const Pending key = *waiting;
  waiting.reset();
  if (const std::optional<int> character = TypedCharacter(key.kind, LastCharacterCp437(utf8)))
    Send(key.key, true, *character, key.repeat);
}

void KeyReader::EndOfEvents() { Flush(); }

}  // namespace platform::sdl
