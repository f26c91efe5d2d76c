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
// Screens: the main one (Resume, Save state, Load state, Undo load while there
// is a load to undo, Rewind with how far back it reaches, Screenshot, Video of
// this session, Settings, Keys, Help, Hall of fame, Quit); the saved slots,
// newest first; one slot (Load, Delete, which a second Enter confirms); the
// settings, each toggled by Enter, Left or Right; the keys (menu_keys.h),
// where the core hands the next key or button pressed to CaptureKey /
// CapturePad while Capturing(); the help; the hall of fame (hall_menu.h); and
// the question before quitting. Esc goes back a screen (or gives up the wait
// for a key), and closes the menu from the main one. The texts are in the run's language, in
// code page 437 as the ROM font draws them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/live/hall_menu.h"
#include "platform/live/menu_keys.h"
#include "platform/picture/overlay.h"
#include "platform/picture/thumbnail.h"

namespace platform {
using namespace ::host;

enum class MenuInput : uint8_t { Up, Down, Left, Right, Enter, Back };

// A saved state as the menu lists it.
struct MenuSlot {
  int number = 0;
  std::filesystem::path file;
  std::string saved;                         // when it was saved, "2027-01-04 03:30"
  std::string refused;                       // why the program would not load it; "" when it would
  SlotHolds holds;                           // what it holds, as its picture's file says
  std::shared_ptr<const Thumbnail> picture;  // nullptr: none kept beside it
};

// The settings the menu shows and toggles, as they are in effect.
struct MenuSettings {
  bool fullscreen = false;
  bool squarePixels = false;  // aspect = none
  bool integerScale = false;
  bool pauseOnFocusLoss = true;
  bool menuHint = true;
  bool splits = false;      // the split timer in the picture's corner
  int scale = 0;            // the window's: 0 auto, else N times 320 x 240 (or 200)
  int maxScale = 4;         // the largest that fits the desktop
  bool dosRate = false;     // present = dos-rate: a picture at every 70 Hz refresh
  uint8_t language = 0;     // the settings file's: the next start's (0 fi, 1 en)
  bool keepsGames = false;  // the hall of fame keeps this run's games: the split timer is offered
};

// What a choice asks of the backend. The menu has closed itself before any
// request that goes on with the game (save, load, screenshot, quit).
struct MenuRequest {
  enum Kind : uint8_t {
    None,
    Opened,
    Close,
    SaveState,
    LoadSlot,
    DeleteSlot,
    UndoLoad,
    Rewind,  // as F8 held, let go by Enter (LiveCore::StartRewind)
    Screenshot,
    Video,  // a video of the session so far
    Setting,
    Quit,
    Keys,
    DeleteRecord,  // slot.file: a file of the hall of fame
    // slot.file played in a window of its own while the menu stays open
    // (the game held as the menu holds it), which it comes back to
    WatchRecord,
    ExportRecord  // slot.file copied to where the screenshots go
  };
  MenuRequest() = default;
  MenuRequest(Kind k, MenuSlot s = {}, std::string settingKey = {}, std::string settingValue = {})
      : kind(k), slot(std::move(s)), key(std::move(settingKey)), value(std::move(settingValue)) {}
  Kind kind = None;
  MenuSlot slot;           // LoadSlot, DeleteSlot
  std::string key, value;  // Setting: the settings file's key and its new value
  // Keys: the settings file's lines the change wrote; the bindings are the Keys screen's.
  std::vector<SettingLine> lines;
  bool operator==(const MenuRequest& o) const {
    return kind == o.kind && slot.number == o.slot.number && key == o.key && value == o.value && lines == o.lines;
  }
};

class Menu {
 public:
  using SlotSource = std::function<std::vector<MenuSlot>()>;
  explicit Menu(uint8_t language = 0) : language_(language) { keys_.SetLanguage(language); }

  void SetLanguage(uint8_t language) {
    language_ = language;
    keys_.SetLanguage(language);
  }
  // Read each time the slots' screen opens, newest first.
  void SetSlots(SlotSource source) { slots_ = std::move(source); }
  // Read each time the hall of fame's screen opens (hall_menu.h).
  void SetHall(HallMenu::Source source) { hall_.SetSource(std::move(source)); }
  void SetSettings(const MenuSettings& settings) { settings_ = settings; }
  const MenuSettings& Settings() const { return settings_; }
  // Whether the run has a load to undo: the main screen then has Undo load
  // after Load state. Given as the menu opens.
  void SetCanUndo(bool can) { canUndo_ = can; }
  // How far back a rewind reaches now, for the Rewind row; 0: nothing kept.
  void SetRewindReach(double seconds) { rewindSeconds_ = seconds; }

  bool IsOpen() const { return open_; }
  void Open();
  void Close() { open_ = false; }
  MenuRequest Press(MenuInput input);
  // A tap or a click on row `row` of Picture(): the cursor goes there. False
  // when that row is none to choose (a line of the help).
  bool Point(int row);
  MenuPicture Picture() const;

  // The Keys screen: its bindings, and the key or button it waits for.
  KeysScreen& Keys() { return keys_; }
  bool Capturing() const { return open_ && screen_ == Screen::Keys && keys_.Waiting(); }
  MenuRequest CaptureKey(KeyCode physical, KeyCode delivered);
  MenuRequest CapturePad(PadInput input);

  enum class Screen : uint8_t { Main, Slots, Slot, Settings, Help, Quit, Keys, Hall };
  Screen CurrentScreen() const { return screen_; }

 private:
  int Rows() const;
  int SettingCount() const;
  std::vector<int> MainRows() const;  // the main screen's items
  int MainRowOf(Screen screen) const;
  void Go(Screen screen, int cursor = 0);
  MenuRequest Choose();
  MenuRequest Toggle(int step);  // Right and Enter +1, Left -1
  const char* Text(int id) const;
  std::string Holds(const MenuSlot& slot) const;

  uint8_t language_;
  SlotSource slots_;
  MenuSettings settings_;
  bool open_ = false;
  Screen screen_ = Screen::Main;
  int cursor_ = 0;
  std::vector<MenuSlot> list_;  // the slots' screen, as read when it opened
  int slot_ = 0;                // the slot of the Slot screen, in list_
  bool deleteArmed_ = false;    // Delete chosen once: the next Enter deletes
  KeysScreen keys_;
  bool canUndo_ = false;
  double rewindSeconds_ = 0;
  HallMenu hall_;  // the hall of fame's screens
};

// The notice at each start when the hint is on: "F1: menu".
const char* MenuHint(uint8_t language);
// The notice while the menu's rewind runs: which keys end it.
const char* RewindHint(uint8_t language);

}  // namespace platform
