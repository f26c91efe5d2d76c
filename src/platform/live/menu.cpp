/*
 * Runs the window's menu as a state machine: the screen, the cursor and a few flags are the whole
 * state, and nothing here draws, saves or loads. Press turns an input into a cursor move, a change
 * of screen or, through Choose and Toggle, a MenuRequest that the caller carries out. Picture
 * turns the same state into rows of text for a backend to draw, so the rows it lists must agree in
 * number and order with what Rows, Choose and Toggle take the cursor to mean. While the Keys
 * screen waits for a key, input comes by CaptureKey and CapturePad instead, and Press accepts only
 * Back. Choices that go on with the game clear open_ before they return, because
 * LiveCore::PressMenu looks at IsOpen to lift the pause before it passes the request on.
 */
#include "platform/live/menu.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "platform/language.h"
#include "platform/live/settings.h"

namespace platform {
using namespace ::host;
namespace {

// Every text of the menu, English then Finnish, in code page 437 (84h ä, 94h ö).
enum TextId : uint8_t {
  // Each id is the index of its text in kText, so a new id goes in at the same place in both;
  // kTexts stays last, as it gives the table's size.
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
  kSplitsRow,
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
  kKeys,
  kHelpRebind,
  kNoPicture,
  kScreenStart,
  kScreenTitle,
  kScreenMenu,
  kScreenOptions,
  kScreenCode,
  kScreenIntro,
  kScreenPlay,
  kScreenEnd,
  kScreenResults,
  kScreenCredits,
  kScore,
  kFinnish,
  kEnglish,
  kUndoLoad,
  kRewind,
  kRewindNone,
  kVideo,
  kRewindKeys,
  kScaleRow,
  kScaleAuto,
  kPacingRow,
  kPacingDisplay,
  kPacingDos,
  kLanguageRow,
  kHallRow,
  kTexts
};

// One text in both languages: `en` is taken for language 1, `fi` for every other value.
struct Pair {
  const char* en;
  const char* fi;
};

// Entries follow TextId line by line. A row forgotten here still compiles: those after it shift
// and the last pair is left null. A %d is filled in by a search and replace, not by printf, and
// only the first one. A hex escape runs on over any digit or letter a to f behind it, so \x84
// before such a character needs the literal split in two.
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
    {"Split timer", "V\x84liaikakello"},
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
    {"Keys", "N\x84pp\x84imet"},
    {"F1, Keys     rebind the game's keys", "F1, N\x84pp\x84imet vaihda pelin n\x84pp\x84imet"},
    {"(no picture kept)", "(ei kuvaa)"},
    {"Starting", "K\x84ynnistys"},
    {"Title", "Alkukuva"},
    {"Main menu", "P\x84\x84valikko"},
    {"Options", "Asetukset"},
    {"Level code", "Tasokoodi"},
    {"Level %d intro", "Tason %d alku"},
    {"Level %d", "Taso %d"},
    {"Game over", "Peli ohi"},
    {"Results", "Tulokset"},
    {"Credits", "Tekij\x84t"},
    {"score", "pisteet"},
    {"Finnish", "suomi"},
    {"English", "englanti"},
    {"Undo load", "Peru lataus"},
    {"Rewind: up to %d s back", "Kelaa taakse: enint\x84\x84n %d s"},
    {"Rewind: nothing kept yet", "Kelaa taakse: ei viel\x84 mit\x84\x84n"},
    {"Video of this session", "Video t\x84st\x84 istunnosta"},
    {"Enter goes on from here, Esc goes back", "Enter jatkaa t\x84st\x84, Esc palaa"},
    {"Window scale", "Ikkunan koko"},
    {"auto", "automaattinen"},
    {"Pacing", "Tahdistus"},
    {"display refresh", "n\x84yt\x94n tahti"},
    {"DOS rate, 70 Hz", "DOS, 70 Hz"},
    {"Language (next start)", "Kieli (seuraava k\x84ynnistys)"},
    {"Hall of fame", "Parhaat pelit"},
};

// The settings screen's rows, in the settings table's order, and Back.
enum SettingRowId : uint8_t {
  // These are cursor positions on the settings screen: Toggle switches on them and Picture pushes
  // its rows in the same order. kSetSplits must stay last, since SettingCount drops that row by
  // counting one less.
  kSetFull,
  kSetScale,
  kSetAspect,
  kSetInteger,
  kSetPacing,
  kSetFocus,
  kSetHint,
  kSetLanguage,
  kSetSplits  // only where games are kept (MenuSettings::keepsGames)
};

// A slot's screen word (thumbnail.h SlotHolds) and its text.
constexpr std::pair<const char*, TextId> kScreens[] = {
    {"start", kScreenStart},     {"title", kScreenTitle},    {"menu", kScreenMenu}, {"options", kScreenOptions},
    {"code", kScreenCode},       {"intro", kScreenIntro},    {"play", kScreenPlay}, {"end", kScreenEnd},
    {"results", kScreenResults}, {"credits", kScreenCredits}};

// The main screen's rows, in order; Undo load only while there is a load to undo.
constexpr TextId kMainRows[] = {kResume, kSave,     kLoad, kUndoLoad, kRewind,  kShot,
                                kVideo,  kSettings, kKeys, kHelp,     kHallRow, kQuit};
// The main screen's row each screen is opened from, for the way back.
TextId MainItemOf(Menu::Screen screen) {
  // Slot has no row of its own here: it goes back to Slots, and so falls under the default with
  // Main.
  switch (screen) {
    case Menu::Screen::Slots: return kLoad;
    case Menu::Screen::Settings: return kSettings;
    case Menu::Screen::Keys: return kKeys;
    case Menu::Screen::Help: return kHelp;
    case Menu::Screen::Hall: return kHallRow;
    case Menu::Screen::Quit: return kQuit;
    default: return kResume;
  }
}
// Point subtracts the length of this table to find Back, so lines can be added or removed here
// without touching the hit test.
constexpr TextId kHelpRows[] = {kHelpGame,   kHelpTurn,  kHelpMenus, kHelpEnter, kHelpEsc, kHelpWindow, kHelpF1,
                                kHelpRebind, kHelpPause, kHelpF5F9,  kHelpF8,    kHelpF11, kHelpF12};

}  // namespace

const char* RewindHint(uint8_t language) { return language == 1 ? kText[kRewindKeys].en : kText[kRewindKeys].fi; }

const char* MenuHint(uint8_t language) { return language == 1 ? "F1: menu" : "F1: valikko"; }

const char* Menu::Text(int id) const { return language_ == 1 ? kText[id].en : kText[id].fi; }

// Joins the parts that are known, with a comma only where something stands before: level 3 in
// play, score 120 and language 1 give "Level 3, score 120, English". An unknown screen word, a
// negative score or a language other than 0 and 1 just leaves its part out.
std::string Menu::Holds(const MenuSlot& s) const {
  const SlotHolds& h = s.holds;
  std::string line;
  for (const auto& [word, id] : kScreens)
    if (h.screen == word) {
      std::string text = Text(id);
      if (const size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(h.level));
      line = text;
    }
  if (h.score >= 0) line += (line.empty() ? "" : ", ") + std::string(Text(kScore)) + " " + std::to_string(h.score);
  if (h.language == 0 || h.language == 1)
    line += (line.empty() ? "" : ", ") + std::string(Text(h.language == 1 ? kEnglish : kFinnish));
  // Set off by two spaces rather than a comma, as it is about the slot and not about the game in
  // it.
  if (!s.picture) line += (line.empty() ? "" : "  ") + std::string(Text(kNoPicture));
  return line;
}

// The cursor counts in this list, not in kMainRows, so every lookup by row has to go through it:
// Settings is row 7 while there is a load to undo and row 6 otherwise.
std::vector<int> Menu::MainRows() const {
  std::vector<int> rows;
  for (TextId id : kMainRows)
    if (id != kUndoLoad || canUndo_) rows.push_back(id);
  return rows;
}

int Menu::MainRowOf(Screen screen) const {
  const std::vector<int> rows = MainRows();
  // The search always finds its row, because MainItemOf never gives Undo load, the one row that
  // can be absent.
  return static_cast<int>(std::find(rows.begin(), rows.end(), MainItemOf(screen)) - rows.begin());
}

void Menu::Open() {
  open_ = true;
  Go(Screen::Main);
}

// The usual way onto a screen: it disarms Delete and drops what the Keys screen had pending, so
// that neither outlives the screen it belonged to.
void Menu::Go(Screen screen, int cursor) {
  screen_ = screen;
  cursor_ = cursor;
  deleteArmed_ = false;
  keys_.Clear();
  if (screen == Screen::Slots) {
    // The slots are read on entry and kept, so the rows hold still under the cursor until the list
    // is entered again; without a source the list is empty and only Back remains. `cursor` was
    // taken above, so resetting slot_ doesn't lose the place when the caller passed slot_ itself.
    list_ = slots_ ? slots_() : std::vector<MenuSlot>{};
    slot_ = 0;
  }
  if (screen == Screen::Hall) hall_.Open();
}

// The settings screen's rows but Back: the split timer's only where games are kept.
int Menu::SettingCount() const { return settings_.keepsGames ? kSetSplits + 1 : kSetSplits; }

// The rows the cursor moves over.
int Menu::Rows() const {
  // Press divides by this count, so it must never be 0; Back alone keeps an empty slot list at 1.
  switch (screen_) {
    case Screen::Main: return static_cast<int>(MainRows().size());
    case Screen::Slots: return static_cast<int>(list_.size()) + 1;  // and Back
    case Screen::Slot: return 3;                                    // Load, Delete, Back
    case Screen::Settings: return SettingCount() + 1;               // and Back
    case Screen::Help: return 1;                                    // Back
    case Screen::Quit: return 2;                                    // No, Yes
    case Screen::Keys: return keys_.Rows();
    case Screen::Hall: return hall_.Rows();
  }
  return 1;
}

MenuRequest Menu::Press(MenuInput input) {
  if (!open_) return {};
  if (Capturing()) {
    // Only Esc reaches the menu while it waits for a key: it gives the wait up.
    if (input == MenuInput::Back) keys_.Cancel();
    // The other inputs are dropped here, so the cursor can't leave the row whose key is being
    // waited for.
    return {};
  }
  const int rows = Rows();
  switch (input) {
    case MenuInput::Up:
      // Adding rows - 1 steps back without going negative: with 4 rows, row 0 goes to 3. Any move
      // also disarms Delete, so its second Enter must follow the first directly.
      cursor_ = (cursor_ + rows - 1) % rows;
      deleteArmed_ = false;
      return {};
    case MenuInput::Down:
      cursor_ = (cursor_ + 1) % rows;
      deleteArmed_ = false;
      return {};
    case MenuInput::Left:
    case MenuInput::Right:
      // The bound leaves out Back, which has no value to change.
      if (screen_ == Screen::Settings && cursor_ < SettingCount()) return Toggle(input == MenuInput::Left ? -1 : 1);
      return {};
    case MenuInput::Enter: return Choose();
    case MenuInput::Back:
      switch (screen_) {
        case Screen::Main: open_ = false; return {MenuRequest::Close};
        // Reads the list anew and puts the cursor back on the slot that was open.
        case Screen::Slot: Go(Screen::Slots, slot_); return {};
        case Screen::Hall:
          // The hall has levels of its own: it is left only when hall_.Back answers true,
          // otherwise the menu stays on it. Delete is disarmed either way.
          if (hall_.Back(cursor_)) Go(Screen::Main, MainRowOf(screen_));
          deleteArmed_ = false;
          return {};
        default: Go(Screen::Main, MainRowOf(screen_)); return {};
      }
  }
  return {};
}

// Takes a row as Picture numbers them and answers false, moving nothing, for one the cursor can't
// stand on. On the help screen 13 lines come first, so row 13 becomes 0, its Back, and row 5
// becomes -8 and is refused.
bool Menu::Point(int row) {
  // The help's lines come before its one row, Back.
  if (screen_ == Screen::Help) row -= static_cast<int>(std::size(kHelpRows));
  if (row < 0 || row >= Rows()) return false;
  // Pointing at the row already under the cursor keeps Delete armed, so a second tap confirms as a
  // second Enter does.
  if (row != cursor_) deleteArmed_ = false;
  cursor_ = row;
  return true;
}

MenuRequest Menu::Choose() {
  switch (screen_) {
    case Screen::Main:
      switch (MainRows()[static_cast<size_t>(cursor_)]) {
        case kResume: open_ = false; return {MenuRequest::Close};
        case kSave: open_ = false; return {MenuRequest::SaveState};
        case kLoad: Go(Screen::Slots); return {};
        case kUndoLoad: open_ = false; return {MenuRequest::UndoLoad};
        case kRewind:
          if (rewindSeconds_ <= 0) return {};  // nothing to go back to
          // Closed first, because LiveCore::StartRewind does nothing while the menu is open.
          open_ = false;
          return {MenuRequest::Rewind};
        case kVideo: open_ = false; return {MenuRequest::Video};
        case kShot: open_ = false; return {MenuRequest::Screenshot};
        case kSettings: Go(Screen::Settings); return {};
        case kKeys: Go(Screen::Keys); return {};
        case kHelp: Go(Screen::Help); return {};
        case kQuit: Go(Screen::Quit); return {};
        case kHallRow: Go(Screen::Hall); return {};
        default: return {};
      }
    case Screen::Slots:
      // The row after the last slot is Back; with an empty list that is row 0.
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
        // The menu stays open, and the footer goes on showing the reason for the refusal.
        if (!slot.refused.empty()) return {};
        open_ = false;
        return {MenuRequest::LoadSlot, slot};
      }
      if (cursor_ == 1) {
        // The first Enter only arms, which changes the row's text to ask for another; the second
        // goes on to delete.
        if (!deleteArmed_) {
          deleteArmed_ = true;
          return {};
        }
        // Back to the list without it: the backend deletes its file.
        MenuRequest r{MenuRequest::DeleteSlot, slot};
        // `slot` refers into list_, so the request above has to be filled before this erase. The
        // list is shortened by hand rather than by Go, which would read the slots again while the
        // file still exists and bring the deleted one back.
        list_.erase(list_.begin() + slot_);
        screen_ = Screen::Slots;
        // Rows counts for the current screen, so screen_ is set first. Of three slots, deleting
        // the first leaves the cursor at 0, on the next one; deleting the last leaves it at 2, now
        // Back.
        cursor_ = std::min(slot_, Rows() - 1);
        deleteArmed_ = false;
        return r;
      }
      Go(Screen::Slots, slot_);
      return {};
    }
    case Screen::Settings:
      // Enter steps a setting forward, as Right does.
      if (cursor_ < SettingCount()) return Toggle(1);
      Go(Screen::Main, MainRowOf(screen_));
      return {};
    case Screen::Keys: {
      if (cursor_ == keys_.BackRow()) {
        Go(Screen::Main, MainRowOf(screen_));
        return {};
      }
      if (cursor_ != keys_.ResetRow()) {
        // From here the row waits for its new key, which arrives by CaptureKey or CapturePad and
        // not as another Press.
        keys_.Wait(cursor_);
        return {};
      }
      // Sent even when Reset changed no line, unlike a captured key; LiveCore::Answer then hands
      // the current bindings to the pad and to the keys listener.
      MenuRequest r{MenuRequest::Keys};
      r.lines = keys_.Reset();
      return r;
    }
    case Screen::Help: Go(Screen::Main, MainRowOf(screen_)); return {};
    case Screen::Hall: {
      // Only the file is filled in, which is what tells the hall's requests which record is meant;
      // the other fields keep their defaults. These requests leave open_ alone, so the menu still
      // holds the game as they go out.
      MenuSlot gone;
      switch (hall_.Choose(cursor_, deleteArmed_, &gone.file)) {
        case HallMenu::Step::Back: Go(Screen::Main, MainRowOf(screen_)); return {};
        case HallMenu::Step::Delete: return {MenuRequest::DeleteRecord, gone};
        case HallMenu::Step::Watch: return {MenuRequest::WatchRecord, gone};
        case HallMenu::Step::Export: return {MenuRequest::ExportRecord, gone};
        case HallMenu::Step::Stay: return {};
      }
      return {};
    }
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

// Changes settings_ at once, so the next Picture shows the new value, and returns the settings
// file's key and text for it. `step` matters only to the scale; the other settings have two
// values, and either direction flips them.
MenuRequest Menu::Toggle(int step) {
  MenuSettings& s = settings_;
  // The setting `field` of the file, changed to `value`.
  auto setting = [](SettingField field, std::string_view value) {
    // Copies both texts into the request: `value` may view a temporary string, such as the scale's
    // number, that is gone once the caller's statement ends.
    return MenuRequest{MenuRequest::Setting, {}, std::string(SettingKey(field)), std::string(value)};
  };
  switch (cursor_) {
    case kSetFull: s.fullscreen = !s.fullscreen; return setting(&WindowSettings::fullscreen, YesNo(s.fullscreen));
    case kSetScale: {
      // auto, 1, 2 ... the largest that fits, and round again.
      const int choices = std::max(1, s.maxScale) + 1;
      // The remainder of a negative number is negative in C++, hence the added `choices`. With
      // maxScale 3 there are 4 choices: Left from auto gives -1, then 3; Right from 3 gives 4,
      // then 0, which is auto.
      s.scale = ((s.scale + step) % choices + choices) % choices;
      return setting(&WindowSettings::scale, s.scale == 0 ? "auto" : std::to_string(s.scale));
    }
    case kSetAspect:
      s.squarePixels = !s.squarePixels;
      return setting(&WindowSettings::aspect, AspectValue(s.squarePixels ? Aspect::Square : Aspect::FourThree));
    case kSetInteger:
      s.integerScale = !s.integerScale;
      return setting(&WindowSettings::integerScale, YesNo(s.integerScale));
    case kSetPacing: s.dosRate = !s.dosRate; return setting(&WindowSettings::present, s.dosRate ? "dos-rate" : "vsync");
    case kSetFocus:
      s.pauseOnFocusLoss = !s.pauseOnFocusLoss;
      return setting(&WindowSettings::pauseOnFocusLoss, YesNo(s.pauseOnFocusLoss));
    case kSetHint: s.menuHint = !s.menuHint; return setting(&WindowSettings::menuHint, YesNo(s.menuHint));
    case kSetSplits: s.splits = !s.splits; return setting(&WindowSettings::splits, YesNo(s.splits));
    case kSetLanguage:
      // Only the setting changes: the menu's texts go by language_, which is left as it is, so the
      // open menu keeps its language.
      s.language = s.language == 1 ? 0 : 1;
      return setting(&WindowSettings::language, LanguageName(s.language));
    default: return {};
  }
}

MenuPicture Menu::Picture() const {
  MenuPicture p;
  if (!open_) return p;
  p.selected = cursor_;
  auto onOff = [&](const char* name, bool on) { return std::string(name) + ": " + Text(on ? kOn : kOff); };
  auto slotTitle = [&](const MenuSlot& s) {
    std::string row = std::string(Text(kState)) + " " + std::to_string(s.number) + "  " + s.saved;
    if (!s.refused.empty()) row += std::string("  ") + Text(kRefusedMark);
    return row;
  };
  // In the list the mark goes first on the second line, where it has room.
  auto slotLines = [&](const MenuSlot& s) {
    // A refused slot holding level 3 reads "(refused) Level 3" on its second line; when nothing is
    // known of it, the mark stands alone without a trailing space.
    const std::string holds = Holds(s);
    return std::string(Text(kState)) + " " + std::to_string(s.number) + "  " + s.saved + "\n" +
           (s.refused.empty() ? holds : std::string(Text(kRefusedMark)) + (holds.empty() ? "" : " " + holds));
  };
  switch (screen_) {
    case Screen::Main:
      p.title = Text(kTitle);
      for (int id : MainRows()) {
        if (id != kRewind) {
          p.rows.push_back(Text(id));
          continue;
        }
        // How far back it reaches now, in whole seconds (a part of one counts as one).
        std::string row = Text(rewindSeconds_ > 0 ? kRewind : kRewindNone);
        // The text for nothing kept has no %d and passes through unchanged. A reach of 12.4
        // seconds is shown as 13.
        if (const size_t at = row.find("%d"); at != std::string::npos)
          row.replace(at, 2, std::to_string(static_cast<int>(std::ceil(rewindSeconds_))));
        p.rows.push_back(row);
      }
      p.footer = Text(kMenuKeys);
      break;
    case Screen::Slots:
      p.title = Text(kLoad);
      // Each slot on two lines beside its picture: its number and time, then what it holds.
      p.rowLines = 2;
      for (const MenuSlot& s : list_) {
        p.rows.push_back(slotLines(s));
        p.pictures.push_back(s.picture);
      }
      p.rows.push_back(Text(kBack));
      // Back gets an empty entry so that pictures and rows stay the same length and share an
      // index.
      p.pictures.push_back(nullptr);
      // The cursor can be on Back, one past the last slot, so it is checked against the size
      // before it indexes the list.
      if (list_.empty())
        p.footer = Text(kNoSlots);
      else if (cursor_ < static_cast<int>(list_.size()) && !list_[static_cast<size_t>(cursor_)].refused.empty())
        p.footer = Text(kRefusedWhy) + list_[static_cast<size_t>(cursor_)].refused;
      break;
    case Screen::Slot: {
      const MenuSlot& s = list_[static_cast<size_t>(slot_)];
      p.title = slotTitle(s);
      p.rows = {Text(kLoadIt), Text(deleteArmed_ ? kDeleteAgain : kDelete), Text(kBack)};
      if (!s.refused.empty()) p.footer = Text(kRefusedWhy) + s.refused;
      break;
    }
    case Screen::Settings:
      p.title = Text(kSettings);
      // In SettingRowId's order, since Toggle knows a row only by its number. The language is
      // named in its own language, whatever the menu's, so that a player can recognise it.
      p.rows = {onOff(Text(kFullscreen), settings_.fullscreen),
                std::string(Text(kScaleRow)) + ": " +
                    (settings_.scale == 0 ? std::string(Text(kScaleAuto)) : std::to_string(settings_.scale) + "x"),
                std::string(Text(kAspect)) + ": " + Text(settings_.squarePixels ? kAspectSquare : kAspect43),
                onOff(Text(kIntegerScale), settings_.integerScale),
                std::string(Text(kPacingRow)) + ": " + Text(settings_.dosRate ? kPacingDos : kPacingDisplay),
                onOff(Text(kFocusPause), settings_.pauseOnFocusLoss),
                onOff(Text(kHintRow), settings_.menuHint),
                std::string(Text(kLanguageRow)) + ": " + (settings_.language == 1 ? "English" : "suomi")};
      if (settings_.keepsGames) p.rows.push_back(onOff(Text(kSplitsRow), settings_.splits));
      p.rows.push_back(Text(kBack));
      break;
    case Screen::Help:
      p.title = Text(kHelp);
      for (TextId id : kHelpRows) p.rows.push_back(Text(id));
      p.rows.push_back(Text(kBack));
      // The cursor is 0 here, as Back is the only row it can stand on, but Back is drawn below the
      // 13 help lines, at row 13.
      p.selected = static_cast<int>(p.rows.size()) - 1;
      break;
    case Screen::Quit:
      p.title = Text(kQuitAsk);
      p.rows = {Text(kNo), Text(kYes)};
      break;
    case Screen::Keys: keys_.Draw(p.title, p.rows, p.footer); break;
    // Replaces the whole picture, the selected row included, which is why the hall is handed the
    // cursor.
    case Screen::Hall: p = hall_.Picture(cursor_, deleteArmed_, language_); break;
  }
  return p;
}

MenuRequest Menu::CaptureKey(KeyCode physical, KeyCode delivered) {
  if (!Capturing()) return {};
  MenuRequest r{MenuRequest::Keys};
  r.lines = keys_.PressKey(physical, delivered);
  // A press that changed no binding gives an empty request instead of a Keys one, so the bindings
  // aren't applied and saved for nothing; LiveCore::Answer still calls the menu's listener with
  // it.
  return r.lines.empty() ? MenuRequest{} : r;
}

MenuRequest Menu::CapturePad(PadInput input) {
  if (!Capturing()) return {};
  MenuRequest r{MenuRequest::Keys};
  r.lines = keys_.PressPad(input);
  return r.lines.empty() ? MenuRequest{} : r;
}

}  // namespace platform
