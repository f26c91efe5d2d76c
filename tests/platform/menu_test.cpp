// The window's menu: its screens and cursor, the slots' list with a refused,
// an old and a newest slot, what each choice asks of the backend, its texts in
// both languages, the core's keys while it is open, and its picture.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/live/live_core.h"
#include "platform/live/menu.h"
#include "platform/live/settings_table.h"
#include "platform/picture/frame.h"
#include "platform/session/state.h"
#include "support/harness.h"

namespace host {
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

// The three slots of the list, newest first, as the backend gives them.
std::vector<MenuSlot> ThreeSlots() {
  return {{12, "/s/state-0012.txt", "2027-01-04 03:30", ""},
          {7, "/s/state-0007.txt", "2027-01-03 21:05", "saved with another data set"},
          {1, "/s/state-0001.txt", "2026-12-24 18:00", ""}};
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
      {"Screenshot", {In::Up, In::Up, In::Up, In::Up, In::Enter}, Kind::Screenshot, false, Screen::Main, 0},
      {"Settings", {In::Up, In::Up, In::Up, In::Enter}, Kind::None, true, Screen::Settings, 0},
      {"Help", {In::Up, In::Up, In::Enter}, Kind::None, true, Screen::Help, 12},
      {"Quit asks first, on No", {In::Up, In::Enter}, Kind::None, true, Screen::Quit, 0},
      {"Quit's No goes back to Quit", {In::Up, In::Enter, In::Enter}, Kind::None, true, Screen::Main, 6},
      {"Quit's Esc goes back to Quit", {In::Up, In::Enter, In::Back}, Kind::None, true, Screen::Main, 6},
      {"Quit's Yes", {In::Up, In::Enter, In::Down, In::Enter}, Kind::Quit, false, Screen::Main, 0},
      {"the cursor wraps both ways", {In::Up, In::Down, In::Down}, Kind::None, true, Screen::Main, 1},
      {"Left and Right move nothing on the first screen", {In::Right, In::Left}, Kind::None, true, Screen::Main, 0},
      {"Esc from the list goes back to Load state",
       {In::Down, In::Down, In::Enter, In::Back},
       Kind::None,
       true,
       Screen::Main,
       2},
      {"Esc from the settings goes back to Settings",
       {In::Up, In::Up, In::Up, In::Enter, In::Back},
       Kind::None,
       true,
       Screen::Main,
       4},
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

TEST(Menu, TheListShowsEverySlotNewestFirstAndARefusedOneWithItsReason) {
  Menu menu = OpenMenu();
  PressAll(menu, {In::Down, In::Down, In::Enter});
  MenuPicture p = menu.Picture();
  ASSERT_EQ(p.rows.size(), 4u);
  EXPECT_EQ(p.rows[0], "State 12  2027-01-04 03:30");
  EXPECT_EQ(p.rows[1], "State 7  2027-01-03 21:05  (refused)");
  EXPECT_EQ(p.rows[2], "State 1  2026-12-24 18:00");
  EXPECT_EQ(p.rows[3], "Back");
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
  menu.SetSettings(
      {.fullscreen = false, .squarePixels = false, .integerScale = true, .pauseOnFocusLoss = true, .menuHint = true});
  PressAll(menu, {In::Up, In::Up, In::Up, In::Enter});
  const std::vector<std::pair<std::string, std::string>> expected = {{"fullscreen", "yes"},
                                                                     {"aspect", "none"},
                                                                     {"integer-scale", "no"},
                                                                     {"pause-on-focus-loss", "no"},
                                                                     {"menu-hint", "no"}};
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
  EXPECT_TRUE(menu.Settings().fullscreen);
  EXPECT_FALSE(menu.Settings().menuHint);
  EXPECT_EQ(menu.Picture().rows[1], "Aspect: square");
  EXPECT_EQ(menu.Picture().rows[4], "F1 hint at start: off");
  // On Back, Left and Right do nothing; Enter goes back.
  EXPECT_EQ(menu.Press(In::Right).kind, Kind::None);
  menu.Press(In::Enter);
  EXPECT_EQ(menu.CurrentScreen(), Screen::Main);
}

// The ROM font draws code page 437: English is plain ASCII, Finnish has its
// letters as CP437's ä and ö, never as UTF-8. Every screen, both languages.
TEST(Menu, TheTextsAreCodePage437InBothLanguages) {
  const std::vector<std::vector<In>> screens = {
      {},
      {In::Down, In::Down, In::Enter},
      {In::Down, In::Down, In::Enter, In::Down},
      {In::Down, In::Down, In::Enter, In::Down, In::Enter, In::Down, In::Enter},
      {In::Up, In::Up, In::Up, In::Enter},
      {In::Up, In::Up, In::Enter},
      {In::Up, In::Enter}};
  for (uint8_t language : {uint8_t{0}, uint8_t{1}}) {
    std::string finnishLetters;
    for (const std::vector<In>& inputs : screens) {
      Menu menu = OpenMenu(language);
      for (In in : inputs) menu.Press(in);
      const MenuPicture p = menu.Picture();
      std::vector<std::string> texts = p.rows;
      texts.push_back(p.title);
      texts.push_back(p.footer);
      for (const std::string& text : texts)
        for (unsigned char c : text) {
          SCOPED_TRACE(text);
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

}  // namespace
}  // namespace host
