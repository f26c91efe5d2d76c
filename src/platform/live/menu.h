// menu.h — the window's own menu: what it holds, where its cursor is and what
// each choice asks of the backend. It knows nothing of a platform; the live
// core opens it and feeds it keys, the backend carries out its requests and
// the frame renderer draws its picture (DrawMenuPanel, picture/overlay.h).
//
// Usage: a backend gives the menu the saved slots when it asks (SetSlots) and
// the settings in effect (SetSettings). The core calls Open() / Close() and
// Press() for each of the menu's keys; Press answers a MenuRequest, which the
// backend carries out (a save, a load, a setting) before the next picture.
// Picture() is what to draw: a title, the rows with the cursor on one, and a
// footer (the chosen slot's reason for a refusal, a screen's hint).
//
// Screens: the main one (Resume, Save state, Load state, Screenshot, Settings,
// Help, Quit); the saved slots, newest first; one slot (Load, Delete, which a
// second Enter confirms); the settings, each toggled by Enter, Left or Right;
// the help; and the question before quitting. Esc goes back a screen, and
// closes the menu from the main one. The texts are in the run's language, in
// code page 437 as the ROM font draws them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/picture/overlay.h"

namespace host {

enum class MenuInput : uint8_t { Up, Down, Left, Right, Enter, Back };

// A saved state as the menu lists it.
struct MenuSlot {
  int number = 0;
  std::filesystem::path file;
  std::string saved;    // when it was saved, "2027-01-04 03:30"
  std::string refused;  // why the program would not load it; "" when it would
};

// The settings the menu shows and toggles, as they are in effect.
struct MenuSettings {
  bool fullscreen = false;
  bool squarePixels = false;  // aspect = none
  bool integerScale = false;
  bool pauseOnFocusLoss = true;
  bool menuHint = true;
};

// What a choice asks of the backend. The menu has closed itself before any
// request that goes on with the game (save, load, screenshot, quit).
struct MenuRequest {
  enum Kind : uint8_t { None, Opened, Close, SaveState, LoadSlot, DeleteSlot, Screenshot, Setting, Quit };
  MenuRequest() = default;
  MenuRequest(Kind k, MenuSlot s = {}, std::string settingKey = {}, std::string settingValue = {})
      : kind(k), slot(std::move(s)), key(std::move(settingKey)), value(std::move(settingValue)) {}
  Kind kind = None;
  MenuSlot slot;           // LoadSlot, DeleteSlot
  std::string key, value;  // Setting: the settings file's key and its new value
  bool operator==(const MenuRequest& o) const {
    return kind == o.kind && slot.number == o.slot.number && key == o.key && value == o.value;
  }
};

class Menu {
 public:
  using SlotSource = std::function<std::vector<MenuSlot>()>;
  explicit Menu(uint8_t language = 0) : language_(language) {}

  void SetLanguage(uint8_t language) { language_ = language; }
  // Read each time the slots' screen opens, newest first.
  void SetSlots(SlotSource source) { slots_ = std::move(source); }
  void SetSettings(const MenuSettings& settings) { settings_ = settings; }
  const MenuSettings& Settings() const { return settings_; }

  bool IsOpen() const { return open_; }
  void Open();
  void Close() { open_ = false; }
  MenuRequest Press(MenuInput input);
  MenuPicture Picture() const;

  enum class Screen : uint8_t { Main, Slots, Slot, Settings, Help, Quit };
  Screen CurrentScreen() const { return screen_; }

 private:
  int Rows() const;
  void Go(Screen screen, int cursor = 0);
  MenuRequest Choose();
  MenuRequest Toggle();
  const char* Text(int id) const;

  uint8_t language_;
  SlotSource slots_;
  MenuSettings settings_;
  bool open_ = false;
  Screen screen_ = Screen::Main;
  int cursor_ = 0;
  std::vector<MenuSlot> list_;  // the slots' screen, as read when it opened
  int slot_ = 0;                // the slot of the Slot screen, in list_
  bool deleteArmed_ = false;    // Delete chosen once: the next Enter deletes
};

// The notice at each start when the hint is on: "F1: menu".
const char* MenuHint(uint8_t language);

}  // namespace host
