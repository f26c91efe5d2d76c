// keymap.h — the PC keyboard as SDL reports it: scan codes by position, and
// the pairing of a key with the character the player's layout typed.
//
// Usage: KeyFromScancode(SDL_SCANCODE_UP) gives E0h|48h (the grey Up); it
// answers by position, whatever the layout, and nullopt for keys the PC
// keyboard lacks. A KeyReader takes the window's key and text events in order
// (OnKeyDown, OnKeyUp, OnText) and EndOfEvents() once the event queue is
// drained; it hands every key to its sink (host::DeliverKey by default) with
// the BIOS character of the player's layout. SDL reports a key's text after its
// key-down, so a printable key is held back until its text arrives or the queue
// runs dry. While the program's own key handler is installed the character does
// not matter and keys go out at once. With SetRemap, a key the player wired to
// another (controls.h) goes out at once as that key, with the character a US
// layout gives it: the layout's text for the physical key is not the target's.
#pragma once

#include <SDL.h>

#include <functional>
#include <optional>

#include "host/keys.h"
#include "platform/live/controls.h"
#include "platform/live/keypos.h"

namespace platform::sdl {
using namespace ::host;

std::optional<KeyCode> KeyFromScancode(SDL_Scancode scancode);

class KeyReader {
 public:
  using Sink = std::function<void(KeyCode key, bool down, int character, bool repeat)>;
  using Predicate = std::function<bool()>;
  // `wantsCharacters`: true while the BIOS fills its buffer (no program handler installed).
  explicit KeyReader(Sink sink = {}, Predicate wantsCharacters = {});
  void SetRemap(const KeyRemap& remap) { remap_ = remap; }
  // The key a physical key delivers, after the remapping.
  std::optional<KeyCode> KeyOf(SDL_Scancode scancode) const;

  void OnKeyDown(SDL_Scancode scancode, Uint16 modifiers, bool repeat);
  void OnKeyUp(SDL_Scancode scancode);
  void OnText(const char* utf8);
  void EndOfEvents();

 private:
  struct Pending {
    KeyCode key;
    KeyText kind;
    bool repeat;
  };
  void Send(KeyCode key, bool down, int character, bool repeat);
  void Flush();

  Sink sink_;
  Predicate wantsCharacters_;
  KeyRemap remap_;
  std::optional<Pending> pending_;
  // A layout key that gave no text when the queue ran dry (a dead key, or text
  // still on its way from an input method): its text, if any comes next, goes
  // out with it.
  std::optional<Pending> textless_;
};

// The frontend's keys (keypos.h) as SDL reports them, by position (no remapping).
Hotkey HotkeyOf(SDL_Scancode scancode, Uint16 modifiers);

// The last character of UTF-8 text as code page 437, or -1.
int LastCharacterCp437(const char* utf8);

}  // namespace platform::sdl
