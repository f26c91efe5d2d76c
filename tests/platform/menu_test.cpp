// The window's menu: its screens and cursor, the slots' list with a refused,
// an old and a newest slot, what each choice asks of the backend, its texts in
// both languages, the core's keys while it is open, and its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/live/live_core.h"
#include "platform/live/menu.h"
#include "platform/live/pause.h"
#include "platform/live/settings_table.h"
#include "platform/picture/frame.h"
#include "platform/session/state.h"
#include "support/harness.h"

namespace platform {
using namespace ::host;
namespace {

using In = MenuInput;
using Kind = MenuRequest::Kind;
using Screen = Menu::Screen;

// The menu's requests for a run of inputs; the last one's kind.
Kind PressAll(Menu& menu, std::initializer_list<In> inputs) {
  Kind last = Kind::None;
  for (In in : inputs) last = menu.Press(in).kind;
  return last;
}

// The three slots of the list, newest first, as the backend gives them: the
// newest with its picture, a refused one that still says what it holds, and
// an old one saved before slots kept pictures.
std::vector<MenuSlot> ThreeSlots() {
  static const auto picture =
      std::make_shared<const Thumbnail>(Thumbnail{2, 1, {255, 0, 0, 0, 0, 255}});  // a red pixel and a blue one
  return {{12, "/s/state-0012.txt", "2027-01-04 03:30", "", {"play", 3, 1230, 1}, picture},
          {7, "/s/state-0007.txt", "2027-01-03 21:05", "saved with another data set", {"menu", 0, -1, 0}, picture},
          {1, "/s/state-0001.txt", "2026-12-24 18:00", "", {}, nullptr}};
}

Menu OpenMenu(uint8_t language = 1) {
  Menu menu(language);
  menu.SetSlots(ThreeSlots);
  menu.Open();
  return menu;
}

TEST(Menu, EachItemAsksWhatItSays) {
  struct Case {
    const char* what;
    std::initializer_list<In> inputs;
    Kind request;   // of the last input
    bool open;      // after it
    Screen screen;  // when still open
    int selected;   // the row under the cursor, when still open
  };
  const Case cases[] = {
      {"Resume", {In::Enter}, Kind::Close, false, Screen::Main, 0},
      {"Esc on the first screen", {In::Back}, Kind::Close, false, Screen::Main, 0},
      {"Save state", {In::Down, In::Enter}, Kind::SaveState, false, Screen::Main, 0},
      {"Load state opens the list on the newest", {In::Down, In::Down, In::Enter}, Kind::None, true, Screen::Slots, 0},
      {"Screenshot",
       {In::Up, In::Up, In::Up, In::Up, In::Up, In::Up, In::Up, In::Enter},
       Kind::Screenshot,
       false,
       Screen::Main,
       0},
      {"Video", {In::Up, In::Up, In::Up, In::Up, In::Up, In::Up, In::Enter}, Kind::Video, false, Screen::Main, 0},
      {"Rewind with nothing kept does nothing",
       {In::Down, In::Down, In::Down, In::Enter},
       Kind::None,
       true,
       Screen::Main,
       3},
      {"Settings", {In::Up, In::Up, In::Up, In::Up, In::Up, In::Enter}, Kind::None, true, Screen::Settings, 0},
      {"Keys", {In::Up, In::Up, In::Up, In::Up, In::Enter}, Kind::None, true, Screen::Keys, 0},
      {"Esc from the keys goes back to Keys",
       {In::Up, In::Up, In::Up, In::Up, In::Enter, In::Back},
       Kind::None,
       true,
       Screen::Main,
       7},
      {"Help", {In::Up, In::Up, In::Up, In::Enter}, Kind::None, true, Screen::Help, 13},
      {"Hall of fame opens the list on the best", {In::Up, In::Up, In::Enter}, Kind::None, true, Screen::Hall, 0},
      {"Quit asks first, on No", {In::Up, In::Enter}, Kind::None, true, Screen::Quit, 0},
      {"Quit's No goes back to Quit", {In::Up, In::Enter, In::Enter}, Kind::None, true, Screen::Main, 10},
      {"Quit's Esc goes back to Quit", {In::Up, In::Enter, In::Back}, Kind::None, true, Screen::Main, 10},
      {"Quit's Yes", {In::Up, In::Enter, In::Down, In::Enter}, Kind::Quit, false, Screen::Main, 0},
      {"the cursor wraps both ways", {In::Up, In::Down, In::Down}, Kind::None, true, Screen::Main, 1},
      {"Left and Right move nothing on the first screen", {In::Right, In::Left}, Kind::None, true, Screen::Main, 0},
      {"Esc from the hall of fame goes back to its row",
       {In::Up, In::Up, In::Enter, In::Back},
       Kind::None,
       true,
       Screen::Main,
       9},
      {"Esc from the list goes back to Load state",
       {In::Down, In::Down, In::Enter, In::Back},
       Kind::None,
       true,
       Screen::Main,
       2},
      {"Esc from the settings goes back to Settings",
       {In::Up, In::Up, In::Up, In::Up, In::Up, In::Enter, In::Back},
       Kind::None,
       true,
       Screen::Main,
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Menu menu = OpenMenu();
    EXPECT_EQ(PressAll(menu, c.inputs), c.request);
    EXPECT_EQ(menu.IsOpen(), c.open);
    if (!c.open) {
      EXPECT_EQ(menu.Picture(), MenuPicture{}) << "a closed menu shows nothing";
      EXPECT_EQ(menu.Press(In::Enter).kind, Kind::None) << "a closed menu takes no keys";
      continue;
    }
    EXPECT_EQ(menu.CurrentScreen(), c.screen);
    EXPECT_EQ(menu.Picture().selected, c.selected);
  }
}

// Undo load is a row only while there is a load to undo, after Load state;
// the way back from every screen finds its own row either way.
TEST(Menu, UndoLoadIsThereOnlyAfterALoad) {
  for (bool can : {false, true}) {
    SCOPED_TRACE(can);
    Menu menu(1);
    menu.SetCanUndo(can);
    menu.Open();
    const std::vector<std::string> rows = menu.Picture().rows;
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Undo load"), can ? 1 : 0);
    EXPECT_EQ(rows[2], "Load state");
    EXPECT_EQ(rows[3], can ? "Undo load" : "Rewind: nothing kept yet");
    PressAll(menu, {In::Up, In::Up, In::Up, In::Up, In::Up, In::Enter, In::Back});  // Settings and back
    EXPECT_EQ(menu.Picture().rows[static_cast<size_t>(menu.Picture().selected)], "Settings");
    if (!can) continue;
    EXPECT_EQ(PressAll(menu, {In::Up, In::Up, In::Up, In::Up, In::Enter}), Kind::UndoLoad);
    EXPECT_FALSE(menu.IsOpen()) << "an undo goes on with the game";
  }
}

// The Rewind row says how far back a rewind reaches now, a part of a second
// counting as one, and asks for the rewind only when there is a way back.
TEST(Menu, RewindSaysHowFarBackItReaches) {
  struct Case {
    double seconds;
    uint8_t language;
    const char* row;
    Kind request;
  };
  const Case cases[] = {
      {30.0, 1, "Rewind: up to 30 s back", Kind::Rewind},
      {0.2, 1, "Rewind: up to 1 s back", Kind::Rewind},
      {12.5, 0, "Kelaa taakse: enint\x84\x84n 13 s", Kind::Rewind},
      {0, 1, "Rewind: nothing kept yet", Kind::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Menu menu(c.language);
    menu.SetRewindReach(c.seconds);
    menu.Open();
    EXPECT_EQ(menu.Picture().rows[3], c.row);
    EXPECT_EQ(PressAll(menu, {In::Down, In::Down, In::Down, In::Enter}), c.request);
    EXPECT_EQ(menu.IsOpen(), c.request == Kind::None);
  }
}

// The hall of fame lists its games best first and a file it refused with the
// reason; a game's Delete asks for a second Enter, then asks the backend to
// delete its file, and the list goes on without it.
TEST(Menu, TheHallOfFameListsItsGamesAndDeletesOneOnASecondEnter) {
  Menu menu(1);
  menu.SetHall([] {
    return std::vector<platform::MenuRecord>{
        {"/h/run-1.txt", "10 growth  2840  level 1  2027-01-04 06:38", "0:07.4, crash; levels 4.1 s", ""},
        {"/h/run-2.txt", "10 growth  320  level 1  2027-01-04 06:40", "0:03.0, esc; levels 0.5 s", ""},
        {"/h/run-3.txt", "run-3.txt", "", "it has been changed since it was kept (its record-check differs)"},
    };
  });
  menu.Open();
  PressAll(menu, {In::Up, In::Up, In::Enter});
  MenuPicture p = menu.Picture();
  EXPECT_EQ(p.title, "Hall of fame");
  ASSERT_EQ(p.rows.size(), 4u);
  EXPECT_EQ(p.rows[0], "10 growth  2840  level 1  2027-01-04 06:38");
  EXPECT_EQ(p.rows[2], "run-3.txt  (refused)");
  EXPECT_EQ(p.rows[3], "Back");
  EXPECT_EQ(p.footer, "0:07.4, crash; levels 4.1 s");
  PressAll(menu, {In::Down, In::Down});
  EXPECT_EQ(menu.Picture().footer, "Refused: it has been changed since it was kept (its record-check differs)");

  // The second game: Delete, then Enter again.
  PressAll(menu, {In::Up, In::Enter});
  p = menu.Picture();
  EXPECT_EQ(p.title, "10 growth  320  level 1  2027-01-04 06:40");
  EXPECT_EQ(p.rows, (std::vector<std::string>{"Watch", "Export", "Delete", "Back"}));
  PressAll(menu, {In::Down, In::Down});
  EXPECT_EQ(menu.Press(In::Enter).kind, Kind::None);
  EXPECT_EQ(menu.Picture().rows[2], "Delete: Enter again");
  const MenuRequest gone = menu.Press(In::Enter);
  EXPECT_EQ(gone.kind, Kind::DeleteRecord);
  EXPECT_EQ(gone.slot.file, "/h/run-2.txt");
  EXPECT_TRUE(menu.IsOpen());
  p = menu.Picture();
  ASSERT_EQ(p.rows.size(), 3u);
  EXPECT_EQ(p.rows[1], "run-3.txt  (refused)");
  EXPECT_EQ(p.selected, 1);

  // Moving off an armed Delete disarms it; Back leaves the game without a request.
  PressAll(menu, {In::Up, In::Enter, In::Down, In::Down, In::Enter, In::Down});
  EXPECT_EQ(menu.Picture().rows[2], "Delete");
  EXPECT_EQ(PressAll(menu, {In::Enter}), Kind::None);
  EXPECT_EQ(menu.Picture().rows.size(), 3u) << "Back deletes nothing";
  EXPECT_EQ(menu.Picture().selected, 0);
}

// A game's Watch and Export ask the backend for that game's file and leave
// the menu open on the game, for the watch to come back to; a refused file
// has no game to watch, only its Export, Delete and Back. An armed Delete is
// disarmed by choosing another row.
TEST(Menu, TheHallOfFamesWatchAndExportAskForTheEntrysFile) {
  const auto hall = [] {
    return std::vector<platform::MenuRecord>{
        {"/h/run-1.txt", "10 growth  2840  level 1  2027-01-04 06:38", "0:07.4, crash", ""},
        {"/h/run-2.txt", "run-2.txt", "", "it is no record: no record-score line"},
    };
  };
  struct Case {
    const char* what;
    int entry;  // the hall's row
    std::vector<In> keys;
    Kind kind;
    std::filesystem::path file;
    std::vector<std::string> rows;  // the game's screen after
  };
  const std::vector<std::string> game = {"Watch", "Export", "Delete", "Back"};
  const std::vector<Case> cases = {
      {"a game's Watch", 0, {In::Enter}, Kind::WatchRecord, "/h/run-1.txt", game},
      {"a game's Export", 0, {In::Down, In::Enter}, Kind::ExportRecord, "/h/run-1.txt", game},
      {"Watch after an armed Delete",
       0,
       {In::Down, In::Down, In::Enter, In::Up, In::Up, In::Enter},
       Kind::WatchRecord,
       "/h/run-1.txt",
       game},
      {"a refused file's Export", 1, {In::Enter}, Kind::ExportRecord, "/h/run-2.txt", {"Export", "Delete", "Back"}},
      {"a refused file's Delete", 1, {In::Down, In::Enter}, Kind::None, "", {"Export", "Delete: Enter again", "Back"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Menu menu(1);
    menu.SetHall(hall);
    menu.Open();
    PressAll(menu, {In::Up, In::Up, In::Enter});
    for (int i = 0; i < c.entry; ++i) menu.Press(In::Down);
    menu.Press(In::Enter);
    MenuRequest last;
    for (In key : c.keys) last = menu.Press(key);
    EXPECT_EQ(last.kind, c.kind);
    EXPECT_EQ(last.slot.file, c.file);
    EXPECT_TRUE(menu.IsOpen());
    EXPECT_EQ(menu.Picture().rows, c.rows);
  }
}

TEST(Menu, AnEmptyHallOfFameSaysSo) {
  Menu menu(1);
  menu.Open();
  PressAll(menu, {In::Up, In::Up, In::Enter});
  EXPECT_EQ(menu.Picture().rows, (std::vector<std::string>{"Back"}));
  EXPECT_EQ(menu.Picture().footer, "No games kept yet");
  EXPECT_EQ(PressAll(menu, {In::Enter}), Kind::None);
  EXPECT_EQ(menu.CurrentScreen(), Screen::Main);
  EXPECT_EQ(menu.Picture().selected, 9);
}

TEST(Menu, TheListShowsEverySlotNewestFirstAndARefusedOneWithItsReason) {
  Menu menu = OpenMenu();
  PressAll(menu, {In::Down, In::Down, In::Enter});
  MenuPicture p = menu.Picture();
  ASSERT_EQ(p.rows.size(), 4u);
  EXPECT_EQ(p.rows[0], "State 12  2027-01-04 03:30\nLevel 3, score 1230, English");
  EXPECT_EQ(p.rows[1], "State 7  2027-01-03 21:05\n(refused) Main menu, Finnish");
  EXPECT_EQ(p.rows[2], "State 1  2026-12-24 18:00\n(no picture kept)");
  EXPECT_EQ(p.rows[3], "Back");
  EXPECT_EQ(p.rowLines, 2);
  const std::vector<std::shared_ptr<const Thumbnail>> pictures = {ThreeSlots()[0].picture, ThreeSlots()[1].picture,
                                                                  nullptr, nullptr};
  EXPECT_EQ(p.pictures, pictures) << "each slot beside its own picture, and Back beside none";
  EXPECT_EQ(p.footer, "") << "a good slot needs no word under the list";
  menu.Press(In::Down);
  EXPECT_EQ(menu.Picture().footer, "Can't load: saved with another data set");

  // The refused slot opens on Delete; its Load only says why.
  menu.Press(In::Enter);
  EXPECT_EQ(menu.CurrentScreen(), Screen::Slot);
  EXPECT_EQ(menu.Picture().selected, 1);
  menu.Press(In::Up);
  EXPECT_EQ(menu.Press(In::Enter).kind, Kind::None);
  EXPECT_TRUE(menu.IsOpen());
  menu.Press(In::Back);

  // Past it, the oldest loads.
  menu.Press(In::Down);
  menu.Press(In::Enter);
  EXPECT_EQ(menu.Picture().selected, 0);
  const MenuRequest load = menu.Press(In::Enter);
  EXPECT_EQ(load.kind, Kind::LoadSlot);
  EXPECT_EQ(load.slot.number, 1);
  EXPECT_EQ(load.slot.file, "/s/state-0001.txt");
  EXPECT_FALSE(menu.IsOpen()) << "a load goes on with the game";
}

TEST(Menu, DeleteTakesASecondEnterAndLeavesTheOthers) {
  Menu menu = OpenMenu();
  PressAll(menu, {In::Down, In::Down, In::Enter, In::Down, In::Enter});  // the refused one
  EXPECT_EQ(menu.Press(In::Enter).kind, Kind::None);
  EXPECT_EQ(menu.Picture().rows[1], "Delete: Enter again");
  // Moving away disarms it.
  PressAll(menu, {In::Down, In::Up});
  EXPECT_EQ(menu.Picture().rows[1], "Delete");
  EXPECT_EQ(menu.Press(In::Enter).kind, Kind::None);
  const MenuRequest r = menu.Press(In::Enter);
  EXPECT_EQ(r.kind, Kind::DeleteSlot);
  EXPECT_EQ(r.slot.number, 7);
  // Back on the list, without it, the cursor where it was.
  EXPECT_EQ(menu.CurrentScreen(), Screen::Slots);
  const MenuPicture p = menu.Picture();
  ASSERT_EQ(p.rows.size(), 3u);
  EXPECT_EQ(p.rows[0].substr(0, 8), "State 12");
  EXPECT_EQ(p.rows[1].substr(0, 7), "State 1");
  EXPECT_EQ(p.selected, 1);
}

TEST(Menu, AnEmptyListSaysSoAndGoesBack) {
  Menu menu(1);
  menu.Open();  // no slot source at all
  PressAll(menu, {In::Down, In::Down, In::Enter});
  EXPECT_EQ(menu.Picture().rows, std::vector<std::string>{"Back"});
  EXPECT_EQ(menu.Picture().footer, "No saved states");
  menu.Press(In::Enter);
  EXPECT_EQ(menu.CurrentScreen(), Screen::Main);
  EXPECT_EQ(menu.Picture().selected, 2);
}

// Every setting's request is a row of the settings table with a value it
// takes, so it goes to the file as written; a second toggle undoes the first.
TEST(Menu, EverySettingTogglesToAValueTheSettingsFileTakes) {
  Menu menu = OpenMenu();
  menu.SetSettings({.fullscreen = false,
                    .squarePixels = false,
                    .integerScale = true,
                    .pauseOnFocusLoss = true,
                    .menuHint = true,
                    .scale = 0,
                    .maxScale = 3,
                    .dosRate = false,
                    .language = 0,
                    .keepsGames = true});
  PressAll(menu, {In::Up, In::Up, In::Up, In::Up, In::Up, In::Enter});
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"fullscreen", "yes"},   {"scale", "1"},          {"aspect", "none"},
      {"integer-scale", "no"}, {"present", "dos-rate"}, {"pause-on-focus-loss", "no"},
      {"menu-hint", "no"},     {"language", "en"},      {"splits", "yes"}};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    const MenuRequest on = menu.Press(i % 2 ? In::Right : In::Enter);
    EXPECT_EQ(on.kind, Kind::Setting);
    EXPECT_EQ(std::make_pair(on.key, on.value), expected[i]);
    const SettingRow* row = FindSettingRow(on.key);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(SettingValue(*row, on.value), on.value);
    const MenuRequest back = menu.Press(In::Left);
    EXPECT_EQ(back.key, on.key);
    EXPECT_NE(back.value, on.value);
    menu.Press(In::Enter);  // on again, for the picture below
    menu.Press(In::Down);
  }
  const MenuPicture p = menu.Picture();
  EXPECT_TRUE(menu.Settings().fullscreen);
  EXPECT_FALSE(menu.Settings().menuHint);
  EXPECT_EQ(p.rows[1], "Window scale: 1x");
  EXPECT_EQ(p.rows[2], "Aspect: square");
  EXPECT_EQ(p.rows[4], "Pacing: DOS rate, 70 Hz");
  EXPECT_EQ(p.rows[6], "F1 hint at start: off");
  EXPECT_EQ(p.rows[7], "Language (next start): English");
  EXPECT_EQ(p.rows[8], "Split timer: on");
  // On Back, Left and Right do nothing; Enter goes back.
  EXPECT_EQ(menu.Press(In::Right).kind, Kind::None);
  menu.Press(In::Enter);
  EXPECT_EQ(menu.CurrentScreen(), Screen::Main);
}

// The window's scale goes round: auto, 1, 2 ... the largest that fits, auto.
TEST(Menu, TheWindowScaleGoesRoundThroughWhatFits) {
  Menu menu = OpenMenu();
  menu.SetSettings({.scale = 2, .maxScale = 3});
  PressAll(menu, {In::Up, In::Up, In::Up, In::Up, In::Up, In::Enter, In::Down});
  std::vector<std::string> values;
  for (In in : {In::Right, In::Right, In::Right, In::Left, In::Left, In::Enter}) values.push_back(menu.Press(in).value);
  EXPECT_EQ(values, (std::vector<std::string>{"3", "auto", "1", "auto", "3", "auto"}));
  EXPECT_EQ(menu.Picture().rows[1], "Window scale: auto");
}

// The ROM font draws code page 437: English is plain ASCII, Finnish has its
// letters as CP437's ä and ö, never as UTF-8. Every row fits the smallest
// panel whole (40 columns, 36 for the rows; a longer one is cut). Every
// screen, both languages.
TEST(Menu, TheTextsAreCodePage437InBothLanguagesAndFitThePanel) {
  const std::vector<std::vector<In>> screens = {
      {},
      {In::Down, In::Down, In::Enter},
      {In::Down, In::Down, In::Enter, In::Down},
      {In::Down, In::Down, In::Enter, In::Down, In::Enter, In::Down, In::Enter},
      {In::Up, In::Up, In::Up, In::Up, In::Up, In::Enter},
      {In::Up, In::Up, In::Up, In::Up, In::Enter},                             // the keys
      {In::Up, In::Up, In::Up, In::Up, In::Enter, In::Enter},                  // waiting for a key
      {In::Up, In::Up, In::Up, In::Up, In::Enter, In::Up, In::Up, In::Enter},  // reset
      {In::Up, In::Up, In::Enter},                                             // the hall of fame
      {In::Up, In::Up, In::Up, In::Enter},
      {In::Up, In::Enter}};
  for (uint8_t language : {uint8_t{0}, uint8_t{1}}) {
    std::string finnishLetters;
    for (const std::vector<In>& inputs : screens) {
      Menu menu = OpenMenu(language);
      for (In in : inputs) menu.Press(in);
      const MenuPicture p = menu.Picture();
      // Beside a slot's picture (two lines high, 28 pixels wide at 320x200,
      // and a column's gap) each of a row's lines has 31 columns.
      const size_t fits = p.pictures.empty() ? 36u : 31u;
      for (const std::string& row : p.rows) {
        std::istringstream lines(row);
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), fits) << row;
      }
      std::vector<std::string> texts = p.rows;
      texts.push_back(p.title);
      texts.push_back(p.footer);
      for (const std::string& text : texts)
        for (unsigned char c : text) {
          SCOPED_TRACE(text);
          if (c == '\n' && p.rowLines > 1 && &text != &texts.back()) continue;  // between a row's lines
          EXPECT_GE(c, 0x20);
          if (c < 0x80) continue;
          EXPECT_EQ(language, 0) << "English is ASCII";
          EXPECT_TRUE(c == 0x84 || c == 0x94) << "not CP437's \xe4 or \xf6: " << int{c};
          finnishLetters += static_cast<char>(c);
        }
    }
    if (language == 0) EXPECT_FALSE(finnishLetters.empty()) << "the Finnish menu has its own letters";
  }
  EXPECT_STREQ(MenuHint(1), "F1: menu");
  EXPECT_STREQ(MenuHint(0), "F1: valikko");
  Menu fi = OpenMenu(0);
  EXPECT_EQ(fi.Picture().rows[0], "Jatka");
}

// ---- the slots on disk ----

TEST(StateSlots, NewestFirstAndOnlyTheSlots) {
  support::TempDir dir;
  for (const char* name : {"state-0002.txt", "state-0010.txt", "state-0001.txt", "state-12.txt", "notes.txt",
                           ".state-abcdef", "state-00003.txt"})
    std::ofstream(dir.path / name) << "x";
  std::vector<int> numbers;
  for (const SavedSlot& s : StateSlots(dir.path)) {
    numbers.push_back(s.number);
    EXPECT_TRUE(std::filesystem::exists(s.file));
  }
  EXPECT_EQ(numbers, (std::vector<int>{10, 3, 2, 1}));
  EXPECT_TRUE(StateSlots(dir.path / "missing").empty());
}

// ---- the core with the menu ----

KeyCode K(std::string_view name) { return *FindKey(name); }

struct Live {
  explicit Live(bool menu = true)
      : core(
            {.menu = menu},
            [this](KeyCode key, bool down, int, bool) {
              events.push_back((down ? "+" : "-") + std::string(KeyName(key)));
            },
            [this] { return now; }) {
    core.GetMenu().SetSlots(ThreeSlots);
    core.OnMenu([this](const MenuRequest& r) { requests.push_back(r.kind); });
  }
  KeyAction Key(std::string_view name, bool down, bool repeat = false) {
    return core.OnKey({K(name), down, -1, repeat, false, now});
  }
  void Tap(std::string_view name) {
    Key(name, true);
    Key(name, false);
  }
  double now = 100;
  std::vector<std::string> events;
  std::vector<Kind> requests;
  LiveCore core;
};

TEST(LiveCoreMenu, F1OpensAndHoldsTheGameAndItsKeysNeverReachTheProgram) {
  Live live;
  live.Key("Left", true);  // held into the menu: the program's still
  live.Tap("F1");
  EXPECT_TRUE(live.core.MenuOpen());
  EXPECT_EQ(live.core.PauseReasons(), PauseState::kMenu);
  // Its keys, their repeats and releases are the menu's; so are those of the
  // host that would move the machine.
  live.Key("Down", true);
  live.Key("Down", true, true);
  live.Key("Down", false);
  live.Tap("Pause");
  live.Tap("F5");
  live.Tap("F9");
  live.Tap("A");  // not the menu's: waits as in a pause
  EXPECT_EQ(live.core.GetMenu().Picture().selected, 2) << "a held arrow repeats in the menu";
  EXPECT_EQ(live.core.PauseReasons(), PauseState::kMenu) << "Pause did not toggle under the menu";
  // Esc goes back, then closes; its release comes after the menu closed.
  live.Key("Enter", true);  // into the list
  live.Key("Enter", false);
  live.Tap("Esc");
  live.Key("Esc", true);
  EXPECT_FALSE(live.core.MenuOpen());
  EXPECT_FALSE(live.core.Paused());
  live.Key("Esc", false);
  live.Key("Left", false);
  EXPECT_EQ(live.events, (std::vector<std::string>{"+Left", "-Left"}));
  EXPECT_EQ(live.requests,
            (std::vector<Kind>{Kind::Opened, Kind::None, Kind::None, Kind::None, Kind::None, Kind::Close}));
}

TEST(LiveCoreMenu, F1ClosesFromAnyScreenAndAChoiceThatGoesOnEndsTheHold) {
  Live live;
  live.Tap("F1");
  live.Key("Up", true);  // Quit
  live.Key("Up", false);
  live.Tap("Enter");
  EXPECT_TRUE(live.core.MenuOpen());
  live.Tap("F1");
  EXPECT_FALSE(live.core.MenuOpen());
  EXPECT_FALSE(live.core.Paused());
  live.Tap("F1");
  EXPECT_EQ(live.core.GetMenu().CurrentScreen(), Screen::Main) << "it opens on its first screen";
  live.Tap("Down");
  live.Key("Enter", true);  // Save state
  EXPECT_EQ(live.requests.back(), Kind::SaveState);
  EXPECT_FALSE(live.core.Paused()) << "the save is of a running game";
  live.Key("Enter", false);
  EXPECT_TRUE(live.events.empty());
}

TEST(LiveCoreMenu, WithoutTheMenuF1IsTheProgramsAsBefore) {
  Live live(false);
  live.Tap("F1");
  EXPECT_FALSE(live.core.MenuOpen());
  EXPECT_EQ(live.events, (std::vector<std::string>{"+F1", "-F1"}));
  live.core.PadButton(0, PadInput::Guide, true);
  EXPECT_FALSE(live.core.MenuOpen());
}

TEST(LiveCoreMenu, ThePadOpensMovesAndChoosesAndGivesTheGameNothingOfIt) {
  Live live;
  live.core.PadButton(0, PadInput::Back, true);
  EXPECT_TRUE(live.core.MenuOpen());
  live.core.PadButton(0, PadInput::Back, false);
  live.core.PadButton(0, PadInput::Down, true);
  live.core.PadButton(0, PadInput::Down, false);
  EXPECT_EQ(live.core.GetMenu().Picture().selected, 1);
  live.core.PadButton(0, PadInput::B, true);  // closes
  EXPECT_FALSE(live.core.MenuOpen());
  live.core.PadButton(0, PadInput::B, false);
  // Guide opens too; A held through Resume is never the game's Enter.
  live.core.PadButton(0, PadInput::Guide, true);
  live.core.PadButton(0, PadInput::Guide, false);
  live.core.PadButton(0, PadInput::Up, true);
  live.core.PadButton(0, PadInput::Up, false);
  live.core.PadButton(0, PadInput::Down, true);
  live.core.PadButton(0, PadInput::Down, false);
  live.core.PadButton(0, PadInput::A, true);
  EXPECT_FALSE(live.core.MenuOpen());
  live.core.EndOfEvents();
  live.core.PadButton(0, PadInput::A, false);
  live.core.EndOfEvents();
  EXPECT_TRUE(live.events.empty()) << live.events.front();
  // A Back the player gave a key is that key.
  PadMapping mapping = DefaultPadMapping();
  mapping[static_cast<size_t>(PadInput::Back)] = {PadAction::Key, K("Space")};
  live.core.SetPadMapping(mapping);
  live.core.PadButton(0, PadInput::Back, true);
  live.core.PadButton(0, PadInput::Back, false);
  EXPECT_FALSE(live.core.MenuOpen());
  EXPECT_EQ(live.events, (std::vector<std::string>{"+Space", "-Space"}));
}

// ---- its picture ----

TEST(MenuPicture, TheRendererDrawsItWholeWhenItChangesAndNothingWhenItDoesNot) {
  auto machine = std::make_unique<Machine>();
  Machine& m = *machine;
  m.mode = 19;
  for (int i = 0; i < 320 * 200; ++i) m.display[i] = static_cast<uint8_t>(i * 7);
  for (int i = 0; i < 256; ++i) m.dac[i][0] = m.dac[i][1] = m.dac[i][2] = static_cast<uint8_t>(i / 4);
  const int w = 640, h = 480;
  std::vector<uint32_t> out(static_cast<size_t>(w) * h), paused, first;
  FrameRenderer frame(kArgb8888);
  const std::vector<Rect> all{Rect{0, 0, w, h}};
  frame.Render(m, false, true, out.data(), w, w, h, {});
  paused = out;
  Menu menu = OpenMenu();
  MenuPicture p = menu.Picture();
  EXPECT_EQ(frame.Render(m, false, true, out.data(), w, w, h, {}, {}, nullptr, &p), all);
  EXPECT_NE(out, paused) << "the menu, not the pause sign";
  first = out;
  EXPECT_TRUE(frame.Render(m, false, true, out.data(), w, w, h, {}, {}, nullptr, &p).empty())
      << "a still menu costs nothing";
  menu.Press(In::Down);
  p = menu.Picture();
  EXPECT_EQ(frame.Render(m, false, true, out.data(), w, w, h, {}, {}, nullptr, &p), all);
  EXPECT_NE(out, first) << "the cursor moved";
  // The bar lies under the chosen row: row 1 now, at 2x the font (10-pixel lines from line 3).
  const int barRow = (3 + 1) * 20 + 4, oldBarRow = 3 * 20 + 4;
  const int x = 2 * 8 * 2 - 4;  // left of the text, inside the bar
  const int left = frame.Layout().picture.x;
  EXPECT_EQ(out[static_cast<size_t>(barRow) * w + left + x] & 0xFFFFFF, 0x505050u);
  EXPECT_NE(out[static_cast<size_t>(oldBarRow) * w + left + x] & 0xFFFFFF, 0x505050u);
  // Closed: the plain pause sign again, whole.
  EXPECT_EQ(frame.Render(m, false, true, out.data(), w, w, h, {}, {}, nullptr), all);
  EXPECT_EQ(out, paused);
}

// A tap or a click finds the row drawn under it, at the panel's sizes, with
// a footer, and in a list longer than the panel (the stretch around the
// chosen row), and in the slots' list of two lines a row; off the rows it
// finds none.
TEST(MenuPicture, ATapFindsTheRowDrawnUnderIt) {
  MenuPicture tall{"Load state", {}, 0, "Can't load: saved with another data set"};
  for (int i = 0; i < 40; ++i) tall.rows.push_back("State " + std::to_string(i));
  MenuPicture slots{"Load state", {}, 0, ""};
  slots.rowLines = 2;
  for (int i = 0; i < 12; ++i) slots.rows.push_back("State " + std::to_string(i) + "\nLevel 1");
  slots.pictures.resize(slots.rows.size());
  const MenuPicture main = OpenMenu().Picture();
  struct Case {
    int w, h;
    const MenuPicture& menu;
  };
  for (const Case& c : {Case{320, 200, main}, Case{973, 730, main}, Case{1920, 1080, tall}, Case{640, 400, tall},
                        Case{640, 480, slots}, Case{1024, 768, slots}}) {
    const int scale = std::max(1, std::min(c.w / 320, c.h / 200));
    std::vector<uint32_t> px(static_cast<size_t>(c.w) * c.h);
    for (int selected : {0, 1, static_cast<int>(c.menu.rows.size()) / 2, static_cast<int>(c.menu.rows.size()) - 1}) {
      MenuPicture m = c.menu;
      m.selected = selected;
      std::fill(px.begin(), px.end(), 0xFF000000u);
      DrawMenuPanel(px.data(), c.w, c.h, c.w, 0xFF000000u, m);
      const int x = 14 * scale;  // inside the bar, left of the text
      int bar = 0;
      for (int y = 0; y < c.h; ++y) {
        const bool onBar = px[static_cast<size_t>(y) * c.w + x] == 0xFF505050u;
        bar += onBar;
        if (onBar) EXPECT_EQ(MenuRowAt(c.w, c.h, m, x, y), selected) << c.w << "x" << c.h << " y " << y;
      }
      EXPECT_EQ(bar, 10 * scale * std::max(1, m.rowLines)) << c.w << "x" << c.h << " row " << selected;
      EXPECT_EQ(MenuRowAt(c.w, c.h, m, x, 2 * scale), -1) << "the title";
      EXPECT_EQ(MenuRowAt(c.w, c.h, m, 2, c.h / 2), -1) << "the margin";
      EXPECT_EQ(MenuRowAt(c.w, c.h, m, x, c.h - 2), -1) << "the footer's line";
    }
  }
}

TEST(Menu, PointingMovesTheCursorToAChoosableRowOnly) {
  Menu menu = OpenMenu();
  EXPECT_TRUE(menu.Point(2));
  EXPECT_EQ(menu.Picture().selected, 2);
  EXPECT_FALSE(menu.Point(static_cast<int>(menu.Picture().rows.size()))) << "past the last row";
  EXPECT_EQ(menu.Picture().selected, 2);
  menu.Press(In::Enter);  // the slots
  EXPECT_TRUE(menu.Point(1));
  menu.Press(In::Enter);  // the refused one: its Delete, armed, is disarmed by a tap elsewhere
  menu.Press(In::Enter);
  EXPECT_EQ(menu.Picture().rows[1], "Delete: Enter again");
  EXPECT_TRUE(menu.Point(1));
  EXPECT_EQ(menu.Picture().rows[1], "Delete: Enter again") << "a second tap on it stays armed";
  EXPECT_TRUE(menu.Point(2));
  EXPECT_EQ(menu.Picture().rows[1], "Delete");
  // The help: its lines are not rows; its Back, the last, is.
  Menu help = OpenMenu();
  PressAll(help, {In::Up, In::Up, In::Up, In::Enter});
  ASSERT_EQ(help.CurrentScreen(), Screen::Help);
  const int back = static_cast<int>(help.Picture().rows.size()) - 1;
  EXPECT_FALSE(help.Point(0));
  EXPECT_FALSE(help.Point(back - 1));
  EXPECT_TRUE(help.Point(back));
  help.Press(In::Enter);
  EXPECT_EQ(help.CurrentScreen(), Screen::Main);
}

// Each slot's picture beside its lines, in the output's own channel order
// (a window's ARGB, a canvas's RGBA), and what it holds in the run's language.
TEST(MenuPicture, EachSlotShowsItsPictureInTheOutputsChannels) {
  auto machine = std::make_unique<Machine>();
  machine->mode = 19;
  const int w = 640, h = 480;  // the font at 2x: lines of 20 pixels, the list's first row at line 3
  const int top = 3 * 20, left = 2 * 8 * 2;
  struct Case {
    PixelFormat format;
    uint32_t red, blue;
  };
  for (const Case& c : {Case{kArgb8888, 0xFF0000u, 0x0000FFu}, Case{kAbgr8888, 0x0000FFu, 0xFF0000u}}) {
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    FrameRenderer frame(c.format);
    Menu menu = OpenMenu();
    PressAll(menu, {In::Down, In::Down, In::Enter});
    const MenuPicture p = menu.Picture();
    frame.Render(*machine, false, true, out.data(), w, w, h, {}, {}, nullptr, &p);
    auto at = [&](int x, int y) {
      return out[static_cast<size_t>(y + frame.Layout().picture.y) * w + x + frame.Layout().picture.x] & 0xFFFFFFu;
    };
    // Two lines high less a pixel of the font above and below: 36 x 57 pixels.
    EXPECT_EQ(at(left + 1, top), c.red) << "the picture's left half";
    EXPECT_EQ(at(left + 55, top + 30), c.blue) << "its right half";
    EXPECT_EQ(at(left + 1, top + 2 * 20 - 4), 0x505050u) << "the bar between one picture and the next";
    EXPECT_EQ(at(left + 1, top + 2 * 20 + 6), c.red);
    EXPECT_NE(at(left + 1, top + 4 * 20 + 6), c.red) << "the old slot has none";
  }
  Menu fi = OpenMenu(0);
  PressAll(fi, {In::Down, In::Down, In::Enter});
  EXPECT_EQ(fi.Picture().rows[0], "Tila 12  2027-01-04 03:30\nTaso 3, pisteet 1230, englanti");
  EXPECT_EQ(fi.Picture().rows[2], "Tila 1  2026-12-24 18:00\n(ei kuvaa)");
}

}  // namespace
}  // namespace platform
