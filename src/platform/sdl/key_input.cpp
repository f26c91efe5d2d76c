/*
 * Feeds SDL key events through the reader, whose sink calls Send, which adds the stored Alt state,
 * time and physical key and hands the result to the core.
 */
#include "platform/sdl/key_input.h"

#include <utility>

namespace platform::sdl {
using namespace ::host;

KeyInput::KeyInput(LiveCore& core, const KeyRemap& remap, Actions actions)
    : core_(core),
      actions_(std::move(actions)),
      reader_([this](KeyCode key, bool down, int character, bool repeat) { Send(key, down, character, repeat); }) {
  reader_.SetRemap(remap);
}

void KeyInput::Send(KeyCode key, bool down, int character, bool repeat) {
  const KeyAction action = core_.OnKey({key, down, character, repeat, alt_, time_, physical_});
  // Leave and Taken need nothing from the frontend; any other answer is passed to actions_.
  if (action != KeyAction::Leave && action != KeyAction::Taken) actions_(action);
}

void KeyInput::OnKeyDown(const SDL_KeyboardEvent& key) {
  alt_ = (key.keysym.mod & KMOD_ALT) != 0;
  time_ = key.timestamp / 1000.0;
  // A key still waiting for its text goes out first, as the key it was.
  reader_.EndOfEvents();
  // Set only after the held key has gone out, since Send reads physical_ and that key must carry
  // its own.
  physical_ = KeyFromScancode(key.keysym.scancode).value_or(0);
  reader_.OnKeyDown(key.keysym.scancode, key.keysym.mod, key.repeat != 0);
}

void KeyInput::OnKeyUp(const SDL_KeyboardEvent& key) {
  alt_ = (key.keysym.mod & KMOD_ALT) != 0;
  time_ = key.timestamp / 1000.0;
  reader_.EndOfEvents();
  physical_ = KeyFromScancode(key.keysym.scancode).value_or(0);
  reader_.OnKeyUp(key.keysym.scancode);
}

}  // namespace platform::sdl
