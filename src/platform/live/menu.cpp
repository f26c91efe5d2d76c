#include "platform/live/menu.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/live/settings.h"

namespace host {
namespace {

// Every text of the menu, English then Finnish, in code page 437 (84h ä, 94h ö).
enum TextId : uint8_t {
  kTitle,
  kResume,
  kSave,
  kLoad,
  kShot,
  kSettings,
  kHelp,
  kQuit,
  kBack,
  kNoSlots,
  kState,
  kRefusedMark,
  kRefusedWhy,
  kLoadIt,
  kDelete,
  kDeleteAgain,
  kFullscreen,
  kAspect,
  kAspect43,
  kAspectSquare,
  kIntegerScale,
  kFocusPause,
  kHintRow,
  kOn,
  kOff,
  kQuitAsk,
  kNo,
  kYes,
  kMenuKeys,
  kHelpGame,
  kHelpTurn,
  kHelpMenus,
  kHelpEnter,
  kHelpEsc,
  kHelpWindow,
  kHelpF1,
  kHelpPause,
  kHelpF5F9,
  kHelpF8,
  kHelpF11,
  kHelpF12,
  kTexts
};

struct Pair {
  const char* en;
  const char* fi;
};

constexpr Pair kText[kTexts] = {
    {"Quorvane", "Quorvane"},
    {"Resume", "Jatka"},
    {"Save state", "Tallenna tila"},
    {"Load state", "Lataa tila"},
    {"Screenshot", "Kuvakaappaus"},
    {"Settings", "Asetukset"},
    {"Help", "Ohje"},
    {"Quit", "Lopeta"},
    {"Back", "Takaisin"},
    {"No saved states", "Ei tallennettuja tiloja"},
    {"State", "Tila"},
    {"(refused)", "(hyl\x84tty)"},
    {"Can't load: ", "Ei voi ladata: "},
    {"Load", "Lataa"},
    {"Delete", "Poista"},
    {"Delete: Enter again", "Poista: Enter uudelleen"},
    {"Fullscreen", "Koko n\x84ytt\x94"},
    {"Aspect", "Kuvasuhde"},
    {"4:3", "4:3"},
    {"square", "neli\x94"},
    {"Integer scale", "Kokonaiskerroin"},
    {"Pause on focus loss", "Tauko taustalla"},
    {"F1 hint at start", "F1-vihje alussa"},
    {"on", "p\x84\x84ll\x84"},
    {"off", "pois"},
    {"Quit the game?", "Lopetetaanko peli?"},
    {"No", "Ei"},
    {"Yes", "Kyll\x84"},
    {"Arrows, Enter; Esc goes back", "Nuolet, Enter; Esc palaa"},
    {"The game:", "Peli:"},
    {"Left, Right  turn the worm", "Vasen, oikea  k\x84\x84nt\x84\x84 matoa"},
    {"Up, Down     the menus", "Yl\x94s, alas   valikot"},
    {"Enter        choose, leave an intro", "Enter        valitse, ohita alku"},
    {"Esc          end a game", "Esc          lopeta peli"},
    {"The window:", "Ikkuna:"},
    {"F1           this menu", "F1           t\x84m\x84 valikko"},
    {"Pause        hold the game", "Pause        tauko"},
    {"F5, F9       save, load newest", "F5, F9       tallenna, lataa uusin"},
    {"F8 (held)    rewind", "F8 (pohjassa) kelaa taakse"},
    {"F11          fullscreen", "F11          koko n\x84ytt\x94"},
    {"F12          screenshot", "F12          kuvakaappaus"},
};

// The main screen's rows, in order.
constexpr TextId kMainRows[] = {kResume, kSave, kLoad, kShot, kSettings, kHelp, kQuit};
constexpr int kMainCount = static_cast<int>(std::size(kMainRows));
constexpr int kSettingCount = 5;  // and Back
// The main screen's row a screen was opened from, for the way back.
int MainRowOf(Menu::Screen screen) {
  switch (screen) {
    case Menu::Screen::Slots: return 2;
    case Menu::Screen::Settings: return 4;
    case Menu::Screen::Help: return 5;
    case Menu::Screen::Quit: return 6;
    default: return 0;
  }
}
constexpr TextId kHelpRows[] = {kHelpGame, kHelpTurn,  kHelpMenus, kHelpEnter, kHelpEsc, kHelpWindow,
                                kHelpF1,   kHelpPause, kHelpF5F9,  kHelpF8,    kHelpF11, kHelpF12};

}  // namespace

const char* MenuHint(uint8_t language) { return language == 1 ? "F1: menu" : "F1: valikko"; }

const char* Menu::Text(int id) const { return language_ == 1 ? kText[id].en : kText[id].fi; }

void Menu::Open() {
  open_ = true;
  Go(Screen::Main);
}

void Menu::Go(Screen screen, int cursor) {
  screen_ = screen;
  cursor_ = cursor;
  deleteArmed_ = false;
  if (screen == Screen::Slots) {
    list_ = slots_ ? slots_() : std::vector<MenuSlot>{};
    slot_ = 0;
  }
}

// The rows the cursor moves over.
int Menu::Rows() const {
  switch (screen_) {
    case Screen::Main: return kMainCount;
    case Screen::Slots: return static_cast<int>(list_.size()) + 1;  // and Back
    case Screen::Slot: return 3;                                    // Load, Delete, Back
    case Screen::Settings: return kSettingCount + 1;
    case Screen::Help: return 1;  // Back
    case Screen::Quit: return 2;  // No, Yes
  }
  return 1;
}

MenuRequest Menu::Press(MenuInput input) {
  if (!open_) return {};
  const int rows = Rows();
  switch (input) {
    case MenuInput::Up:
      cursor_ = (cursor_ + rows - 1) % rows;
      deleteArmed_ = false;
      return {};
    case MenuInput::Down:
      cursor_ = (cursor_ + 1) % rows;
      deleteArmed_ = false;
      return {};
    case MenuInput::Left:
    case MenuInput::Right:
      if (screen_ == Screen::Settings && cursor_ < kSettingCount) return Toggle();
      return {};
    case MenuInput::Enter: return Choose();
    case MenuInput::Back:
      switch (screen_) {
        case Screen::Main: open_ = false; return {MenuRequest::Close};
        case Screen::Slot: Go(Screen::Slots, slot_); return {};
        default: Go(Screen::Main, MainRowOf(screen_)); return {};
      }
  }
  return {};
}

MenuRequest Menu::Choose() {
  switch (screen_) {
    case Screen::Main:
      switch (kMainRows[cursor_]) {
        case kResume: open_ = false; return {MenuRequest::Close};
        case kSave: open_ = false; return {MenuRequest::SaveState};
        case kLoad: Go(Screen::Slots); return {};
        case kShot: open_ = false; return {MenuRequest::Screenshot};
        case kSettings: Go(Screen::Settings); return {};
        case kHelp: Go(Screen::Help); return {};
        case kQuit: Go(Screen::Quit); return {};
        default: return {};
      }
    case Screen::Slots:
      if (cursor_ >= static_cast<int>(list_.size())) {
        Go(Screen::Main, MainRowOf(screen_));
        return {};
      }
      slot_ = cursor_;
      screen_ = Screen::Slot;
      // A slot that would be refused opens on Delete: Load can only say why.
      cursor_ = list_[static_cast<size_t>(slot_)].refused.empty() ? 0 : 1;
      deleteArmed_ = false;
      return {};
    case Screen::Slot: {
      const MenuSlot& slot = list_[static_cast<size_t>(slot_)];
      if (cursor_ == 0) {
        if (!slot.refused.empty()) return {};
        open_ = false;
        return {MenuRequest::LoadSlot, slot};
      }
      if (cursor_ == 1) {
        if (!deleteArmed_) {
          deleteArmed_ = true;
          return {};
        }
        // Back to the list without it: the backend deletes its file.
        MenuRequest r{MenuRequest::DeleteSlot, slot};
        list_.erase(list_.begin() + slot_);
        screen_ = Screen::Slots;
        cursor_ = std::min(slot_, Rows() - 1);
        deleteArmed_ = false;
        return r;
      }
      Go(Screen::Slots, slot_);
      return {};
    }
    case Screen::Settings:
      if (cursor_ < kSettingCount) return Toggle();
      Go(Screen::Main, MainRowOf(screen_));
      return {};
    case Screen::Help: Go(Screen::Main, MainRowOf(screen_)); return {};
    case Screen::Quit:
      if (cursor_ == 1) {
        open_ = false;
        return {MenuRequest::Quit};
      }
      Go(Screen::Main, MainRowOf(screen_));
      return {};
  }
  return {};
}

MenuRequest Menu::Toggle() {
  MenuSettings& s = settings_;
  // The setting `field` of the file, changed to `value`.
  auto setting = [](SettingField field, std::string_view value) {
    return MenuRequest{MenuRequest::Setting, {}, std::string(SettingKey(field)), std::string(value)};
  };
  switch (cursor_) {
    case 0: s.fullscreen = !s.fullscreen; return setting(&WindowSettings::fullscreen, YesNo(s.fullscreen));
    case 1:
      s.squarePixels = !s.squarePixels;
      return setting(&WindowSettings::aspect, AspectValue(s.squarePixels ? Aspect::Square : Aspect::FourThree));
    case 2: s.integerScale = !s.integerScale; return setting(&WindowSettings::integerScale, YesNo(s.integerScale));
    case 3:
      s.pauseOnFocusLoss = !s.pauseOnFocusLoss;
      return setting(&WindowSettings::pauseOnFocusLoss, YesNo(s.pauseOnFocusLoss));
    case 4: s.menuHint = !s.menuHint; return setting(&WindowSettings::menuHint, YesNo(s.menuHint));
    default: return {};
  }
}

MenuPicture Menu::Picture() const {
  MenuPicture p;
  if (!open_) return p;
  p.selected = cursor_;
  auto onOff = [&](const char* name, bool on) { return std::string(name) + ": " + Text(on ? kOn : kOff); };
  auto slotRow = [&](const MenuSlot& s) {
    std::string row = std::string(Text(kState)) + " " + std::to_string(s.number) + "  " + s.saved;
    if (!s.refused.empty()) row += std::string("  ") + Text(kRefusedMark);
    return row;
  };
  switch (screen_) {
    case Screen::Main:
      p.title = Text(kTitle);
      for (TextId id : kMainRows) p.rows.push_back(Text(id));
      p.footer = Text(kMenuKeys);
      break;
    case Screen::Slots:
      p.title = Text(kLoad);
      for (const MenuSlot& s : list_) p.rows.push_back(slotRow(s));
      p.rows.push_back(Text(kBack));
      if (list_.empty())
        p.footer = Text(kNoSlots);
      else if (cursor_ < static_cast<int>(list_.size()) && !list_[static_cast<size_t>(cursor_)].refused.empty())
        p.footer = Text(kRefusedWhy) + list_[static_cast<size_t>(cursor_)].refused;
      break;
    case Screen::Slot: {
      const MenuSlot& s = list_[static_cast<size_t>(slot_)];
      p.title = slotRow(s);
      p.rows = {Text(kLoadIt), Text(deleteArmed_ ? kDeleteAgain : kDelete), Text(kBack)};
      if (!s.refused.empty()) p.footer = Text(kRefusedWhy) + s.refused;
      break;
    }
    case Screen::Settings:
      p.title = Text(kSettings);
      p.rows = {onOff(Text(kFullscreen), settings_.fullscreen),
                std::string(Text(kAspect)) + ": " + Text(settings_.squarePixels ? kAspectSquare : kAspect43),
                onOff(Text(kIntegerScale), settings_.integerScale),
                onOff(Text(kFocusPause), settings_.pauseOnFocusLoss),
                onOff(Text(kHintRow), settings_.menuHint),
                Text(kBack)};
      break;
    case Screen::Help:
      p.title = Text(kHelp);
      for (TextId id : kHelpRows) p.rows.push_back(Text(id));
      p.rows.push_back(Text(kBack));
      p.selected = static_cast<int>(p.rows.size()) - 1;
      break;
    case Screen::Quit:
      p.title = Text(kQuitAsk);
      p.rows = {Text(kNo), Text(kYes)};
      break;
  }
  return p;
}

}  // namespace host
