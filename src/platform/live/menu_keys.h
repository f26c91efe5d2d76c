// menu_keys.h — the menu's Keys screen: which key of the keyboard and which
// controller input give each key the game reads, rebound by pressing the new
// one, and put back to the defaults.
//
// Usage: the menu keeps one KeysScreen and gives it the bindings in effect
// (SetBindings, from the settings). Wait(row) starts the wait for a key or a
// button ("Press a key…"); the live core then hands it the next key pressed
// (PressKey: the physical key and what it delivers now) or controller input
// (PressPad). Each change gives the settings file's lines it makes, in the
// file's own syntax ("a = Left", "pad-x = Enter"), which the backend saves
// through the settings table as any other setting; Bindings() is then what
// the backend and the core use from the next key on.
//
// A rebound key is wired as the file's KEY = KEY lines wire it: the physical
// key pressed delivers the game key, and whatever gave the game key before now
// delivers what the pressed key gave. So a key already on another game key
// swaps with it, and the screen says so; a key of the window's own (F1, F5, F8,
// F9, F11, F12) is refused, as is a controller's Guide, which opens the menu.
// The same for the controller: the button pressed gives the game key, and the
// inputs that gave it take the button's old action. Reset puts every key back
// to itself and the controller to its default mapping.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/keys.h"
#include "platform/live/controls.h"

namespace platform {
using namespace ::host;

// A key the game reads, as the Keys screen names it.
struct GameKey {
  KeyCode key;
  const char* en;
  const char* fi;  // code page 437
};
// Steering, the menus' keys, the title's any key, the options' B and the pause.
std::span<const GameKey> GameKeys();

struct KeyBindings {
  KeyRemap keys;
  PadMapping pad = DefaultPadMapping();
  bool operator==(const KeyBindings&) const = default;
};

// One `key = value` line of the settings file.
using SettingLine = std::pair<std::string, std::string>;

class KeysScreen {
 public:
  void SetLanguage(uint8_t language) { language_ = language; }
  void SetBindings(const KeyBindings& bindings) { bindings_ = bindings; }
  const KeyBindings& Bindings() const { return bindings_; }

  // Every game key, then Reset to defaults, then Back.
  int Rows() const;
  int ResetRow() const { return Rows() - 2; }
  int BackRow() const { return Rows() - 1; }

  // Entering the screen, or leaving it: no wait, no message.
  void Clear();
  void Wait(int row);
  bool Waiting() const { return waiting_ >= 0; }
  void Cancel();
  // The lines written; empty when nothing changed (the footer says why).
  std::vector<SettingLine> PressKey(KeyCode physical, KeyCode delivered);
  std::vector<SettingLine> PressPad(PadInput input);
  std::vector<SettingLine> Reset();

  // The screen as the menu's panel shows it.
  void Draw(std::string& title, std::vector<std::string>& rows, std::string& footer) const;

 private:
  const char* Text(int id) const;
  std::string Label(int row) const;
  std::string Swapped(int row, int other, const std::string& itsKey) const;
  std::string KeysOf(KeyCode key) const;
  std::string PadsOf(KeyCode key) const;

  uint8_t language_ = 0;
  KeyBindings bindings_;
  int waiting_ = -1;  // the row waiting for its key
  std::string note_;  // what the last press did
};

}  // namespace platform
