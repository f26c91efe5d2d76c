// The menu's Keys screen: a key or a button pressed rebinds a game key, a
// conflict is swapped and said, the window's own keys are refused, Reset puts
// the defaults back, and every change is lines the settings file takes, so
// that the file read again gives the bindings in effect. Then the core: the
// key pressed for the screen never reaches the program, nor its repeats and
// release, and a rebound pad button plays at once.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/live/live_core.h"
#include "platform/live/menu.h"
#include "platform/live/menu_keys.h"
#include "platform/live/settings.h"

namespace platform {
using namespace ::host;
namespace {

KeyCode K(std::string_view name) { return *FindKey(name); }

int RowOf(std::string_view label) {
  const auto keys = GameKeys();
  for (size_t i = 0; i < keys.size(); ++i)
    if (label == keys[i].en) return static_cast<int>(i);
  ADD_FAILURE() << "no game key " << label;
  return 0;
}

// A Keys screen on the bindings a settings file gives.
KeysScreen ScreenOn(std::string_view file) {
  KeysScreen screen;
  screen.SetLanguage(1);
  const WindowSettings s = ParseSettings(file, nullptr);
  screen.SetBindings({s.keys, s.pad});
  return screen;
}

// The file with the lines written into it, read again.
KeyBindings Reread(std::string text, const std::vector<SettingLine>& lines) {
  std::vector<std::string> warnings;
  for (const auto& [key, value] : lines) text = WithSetting(text, key, value);
  const WindowSettings s = ParseSettings(text, &warnings);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  return {s.keys, s.pad};
}

std::string Row(const KeysScreen& screen, std::string_view label) {
  std::string title, footer;
  std::vector<std::string> rows;
  screen.Draw(title, rows, footer);
  return rows[static_cast<size_t>(RowOf(label))];
}

std::string Footer(const KeysScreen& screen) {
  std::string title, footer;
  std::vector<std::string> rows;
  screen.Draw(title, rows, footer);
  return footer;
}

TEST(KeysScreen, APressRebindsSwapsAConflictAndTheFileReadAgainAgrees) {
  struct Case {
    const char* what;
    const char* file;  // the settings before
    const char* row;
    const char* key;        // the key pressed, by position; empty: `pad`
    const char* delivered;  // what it gives before the change; empty: itself
    PadInput pad;
    std::vector<SettingLine> lines;
    const char* footer;
    const char* shown;  // the row afterwards
  };
  const Case cases[] = {
      {"a free key",
       "",
       "Left",
       "a",
       "",
       {},
       {{"a", "Left"}, {"Left", "a"}},
       "Left is now on a",
       "Left   a        pad left"},
      {"another game key's: swapped",
       "",
       "Left",
       "Right",
       "",
       {},
       {{"Right", "Left"}, {"Left", "Right"}},
       "Right and Left swapped: Right is now on Left",
       "Left   Right    pad left"},
      {"a key wired already: the wiring counts, not the key",
       "a = Space\n",
       "Left",
       "a",
       "Space",
       {},
       {{"a", "Left"}, {"Left", "Space"}},
       "Space and Left swapped: Space is now on Left",
       "Left   a        pad left"},
      {"every key that gave it gives the pressed key's old",
       "a = Left\n",
       "Left",
       "q",
       "",
       {},
       {{"q", "Left"}, {"Left", "q"}, {"a", "q"}},
       "Left is now on q",
       "Left   q        pad left"},
      {"the pause is a key too",
       "",
       "Pause",
       "p",
       "",
       {},
       {{"p", "Pause"}, {"Pause", "p"}},
       "Pause is now on p",
       "Pause  p        pad start"},
      {"a button: the inputs that gave it take its old action",
       "",
       "Enter",
       "",
       "",
       PadInput::X,
       {{"pad-x", "Enter"}, {"pad-a", "Space"}},
       "Space and Enter swapped: Space is now on pad a",
       "Enter  Enter    pad x"},
      {"a button for the pause",
       "",
       "Pause",
       "",
       "",
       PadInput::Y,
       {{"pad-y", "pause"}, {"pad-start", "Space"}},
       "Space and Pause swapped: Space is now on pad start",
       "Pause  Pause    pad y"},
      {"a button that did nothing",
       "",
       "Left",
       "",
       "",
       PadInput::RightShoulder,
       {{"pad-right-shoulder", "Left"}, {"pad-left", "none"}},
       "Left is now on pad right-shoulder",
       "Left   Left     pad right-shoulder"},
      {"a row that had no key: the other has none now",
       "Left = a\n",
       "Left",
       "Right",
       "",
       {},
       {{"Right", "Left"}},
       "Right and Left swapped: Right has no key now",
       "Left   Right    pad left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeysScreen screen = ScreenOn(c.file);
    screen.Wait(RowOf(c.row));
    EXPECT_EQ(Footer(screen), std::string("Press a key or button for ") + c.row + " (Esc cancels)");
    const std::vector<SettingLine> lines =
        *c.key ? screen.PressKey(K(c.key), *c.delivered ? K(c.delivered) : K(c.key)) : screen.PressPad(c.pad);
    EXPECT_EQ(lines, c.lines);
    EXPECT_FALSE(screen.Waiting());
    EXPECT_EQ(Footer(screen), c.footer);
    EXPECT_EQ(Row(screen, c.row), c.shown);
    EXPECT_EQ(Reread(c.file, lines), screen.Bindings()) << "the file would not give what is in effect";
  }
}

TEST(KeysScreen, TheWindowsKeysAndTheGuideAreRefusedAndTheWaitGoesOn) {
  struct Case {
    const char* what;
    const char* file;
    const char* key;  // empty: Guide
    const char* delivered;
    const char* footer;
  };
  const Case cases[] = {
      {"F1 opens the menu", "", "F1", "F1", "F1 is the window's own: choose another"},
      {"F5 saves", "", "F5", "F5", "F5 is the window's own: choose another"},
      {"a key wired to the screenshot", "x = F12\n", "x", "F12", "x is the window's own: choose another"},
      {"the pad's Guide", "", "", "", "pad guide is the window's own: choose another"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeysScreen screen = ScreenOn(c.file);
    const KeyBindings before = screen.Bindings();
    screen.Wait(RowOf("Left"));
    EXPECT_TRUE((*c.key ? screen.PressKey(K(c.key), K(c.delivered)) : screen.PressPad(PadInput::Guide)).empty());
    EXPECT_EQ(Footer(screen), std::string(c.footer) + ". Press a key or button for Left (Esc cancels)");
    EXPECT_TRUE(screen.Waiting()) << "a refused key does not end the wait";
    EXPECT_EQ(screen.Bindings(), before);
  }
  // The key of ISO keyboards beside the left Shift has no name a line could give it.
  KeysScreen screen = ScreenOn("");
  screen.Wait(RowOf("Left"));
  EXPECT_TRUE(screen.PressKey(0x56, 0x56).empty());
  EXPECT_TRUE(screen.Waiting());
  EXPECT_EQ(Footer(screen).substr(0, 36), "That key has no name in the settings");
  // The key that gives the row already changes nothing, and says so.
  screen = ScreenOn("");
  screen.Wait(RowOf("Enter"));
  EXPECT_TRUE(screen.PressPad(PadInput::A).empty());
  EXPECT_EQ(Footer(screen), "Enter is already on pad a");
  EXPECT_EQ(screen.Bindings(), KeyBindings{});
}

TEST(KeysScreen, ResetWritesTheDefaultsOverEveryChangedLine) {
  const std::string file = "# mine\nLeft = a\na = Left\npad-x = Enter\npad-a = Space\nscale = 2\n";
  KeysScreen screen = ScreenOn(file);
  EXPECT_EQ(Row(screen, "Left"), "Left   a        pad left");
  const std::vector<SettingLine> lines = screen.Reset();
  EXPECT_EQ(lines, (std::vector<SettingLine>{{"a", "a"}, {"Left", "Left"}, {"pad-a", "Enter"}, {"pad-x", "Space"}}));
  EXPECT_EQ(screen.Bindings(), KeyBindings{});
  EXPECT_EQ(Reread(file, lines), KeyBindings{});
  EXPECT_EQ(Footer(screen), "Every key and button is its default again");
  EXPECT_TRUE(screen.Reset().empty()) << "the defaults again write nothing";
}

// ---- in the menu and the core ----

struct Live {
  Live()
      : core(
            {.menu = true},
            [this](KeyCode key, bool down, int, bool) {
              events.push_back((down ? "+" : "-") + std::string(KeyName(key)));
            },
            [this] { return now; }) {
    core.GetMenu().SetLanguage(1);
    // As a backend rewires its keyboard and saves the lines.
    core.OnKeysChanged([this](const KeyBindings& bindings, const std::vector<SettingLine>& written) {
      lines.insert(lines.end(), written.begin(), written.end());
      remap = bindings.keys;
    });
  }
  // A key by position, delivered as the backend's remapping has it.
  void Key(std::string_view name, bool down, bool repeat = false) {
    const KeyCode physical = K(name);
    core.OnKey({remap.Apply(physical), down, -1, repeat, false, now, physical});
  }
  void Tap(std::string_view name) {
    Key(name, true);
    Key(name, false);
  }
  // F1, then the Keys screen (three up from Resume).
  void OpenKeys() {
    for (const char* key : {"F1", "Up", "Up", "Up", "Up", "Enter"}) Tap(key);
    ASSERT_EQ(core.GetMenu().CurrentScreen(), Menu::Screen::Keys);
  }
  double now = 100;
  KeyRemap remap;
  std::vector<std::string> events;
  std::vector<SettingLine> lines;
  LiveCore core;
};

TEST(LiveCoreKeys, TheKeyPressedIsTheScreensAndPlaysAsItsGameKeyAfter) {
  Live live;
  live.OpenKeys();
  live.Tap("Enter");  // Left
  ASSERT_TRUE(live.core.GetMenu().Capturing());
  live.Tap("F5");  // refused: still waiting, and never the run's save
  live.Key("a", true);
  EXPECT_FALSE(live.core.GetMenu().Capturing());
  EXPECT_EQ(live.lines, (std::vector<SettingLine>{{"a", "Left"}, {"Left", "a"}}));
  // Its repeats and its release, now delivered as Left, are the screen's still.
  live.Key("a", true, true);
  live.Key("a", false);
  live.Tap("Esc");
  live.Tap("Esc");
  EXPECT_FALSE(live.core.MenuOpen());
  EXPECT_TRUE(live.events.empty()) << live.events.front();
  live.Tap("a");
  live.Tap("Left");
  EXPECT_EQ(live.events, (std::vector<std::string>{"+Left", "-Left", "+a", "-a"}));
}

TEST(LiveCoreKeys, EscGivesTheWaitUpAndAReboundButtonPlaysAtOnce) {
  Live live;
  live.OpenKeys();
  live.Tap("Enter");
  live.Tap("Esc");
  EXPECT_FALSE(live.core.GetMenu().Capturing());
  EXPECT_EQ(live.core.GetMenu().CurrentScreen(), Menu::Screen::Keys) << "Esc gave up the wait only";
  EXPECT_TRUE(live.lines.empty());
  // Enter's row, by the pad: A on it, X pressed.
  for (const char* key : {"Down", "Down", "Down", "Down", "Enter"}) live.Tap(key);
  live.core.PadButton(0, PadInput::X, true);
  live.core.PadButton(0, PadInput::X, false);
  EXPECT_EQ(live.lines, (std::vector<SettingLine>{{"pad-x", "Enter"}, {"pad-a", "Space"}}));
  live.Tap("F1");
  live.core.PadButton(0, PadInput::X, true);
  live.core.PadButton(0, PadInput::X, false);
  live.core.PadButton(0, PadInput::A, true);
  live.core.PadButton(0, PadInput::A, false);
  EXPECT_EQ(live.events, (std::vector<std::string>{"+Enter", "-Enter", "+Space", "-Space"}));
}

}  // namespace
}  // namespace platform
