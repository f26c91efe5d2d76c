// key_input.h — the window's keyboard into the live core: SDL's key and text
// events, by position and with the characters of the player's layout.
//
// Usage: a KeyInput feeds one LiveCore. The backend passes it SDL_KEYDOWN,
// SDL_KEYUP and SDL_TEXTINPUT in order and calls EndOfEvents() once the queue
// is drained (a KeyReader, keymap.h, pairs keys with their text). What the core
// answers for the frontend's own keys (fullscreen, a screenshot) goes to `actions`.
#pragma once

#include <SDL.h>

#include <functional>

#include "platform/live/controls.h"
#include "platform/live/live_core.h"
#include "platform/sdl/keymap.h"

namespace platform::sdl {
using namespace ::host;

class KeyInput {
 public:
  using Actions = std::function<void(KeyAction action)>;
  KeyInput(LiveCore& core, const KeyRemap& remap, Actions actions);

  void OnKeyDown(const SDL_KeyboardEvent& key);
  void OnKeyUp(const SDL_KeyboardEvent& key);
  void OnText(const char* utf8) { reader_.OnText(utf8); }
  void EndOfEvents() { reader_.EndOfEvents(); }
  // The player rewired the keyboard (the menu's Keys screen): from the next key on.
  void SetRemap(const KeyRemap& remap) { reader_.SetRemap(remap); }

 private:
  void Send(KeyCode key, bool down, int character, bool repeat);

  LiveCore& core_;
  Actions actions_;
  KeyReader reader_;
  // Of the SDL event being read: what the reader's keys carry into the core.
  bool alt_ = false;
  double time_ = 0;
  KeyCode physical_ = 0;  // the key itself, before the remapping
};

}  // namespace platform::sdl
