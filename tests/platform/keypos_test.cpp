// Keys by position, shared by the live backends: USB usages and browser key
// codes name the same PC keys; the host's own keys; the pause and its sign.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/live/keypos.h"
#include "platform/live/pause.h"

namespace host {
namespace {

TEST(KeyPositions, BrowserCodesGiveTheKeysOfTheirPlace) {
  struct Case {
    const char* code;
    KeyCode key;
  };
  const Case cases[] = {
      {"ArrowUp", keys::Up},
      {"Numpad8", 0x48},
      {"ArrowLeft", keys::Left},
      {"ArrowRight", keys::Right},
      {"Enter", keys::Enter},
      {"NumpadEnter", keys::KpEnter},
      {"ControlRight", keys::RCtrl},
      {"AltRight", keys::RAlt},
      {"Escape", keys::Esc},
      {"Space", keys::Space},
      {"KeyB", keys::B},
      {"KeyY", 0x15},
      {"Quote", 0x28},
      {"IntlBackslash", 0x56},
      {"Pause", kPauseKey},
      {"NumpadDivide", kExtended | 0x35},
      {"Slash", 0x35},
      {"F12", 0x58},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(KeyFromDomCode(c.code).has_value()) << c.code;
    EXPECT_EQ(*KeyFromDomCode(c.code), c.key) << c.code;
  }
  for (const char* none : {"", "MetaLeft", "PrintScreen", "AudioVolumeMute", "arrowup"})
    EXPECT_FALSE(KeyFromDomCode(none).has_value()) << none;
}

TEST(KeyPositions, EveryKeyByUsageIsReachableByBrowserCode) {
  std::set<KeyCode> byUsage, byCode;
  for (int usage = 0; usage < 256; ++usage)
    if (auto k = KeyFromUsbUsage(usage)) byUsage.insert(*k);
  const char* codes[] = {"Escape",
                         "Digit1",
                         "Digit0",
                         "Minus",
                         "Equal",
                         "Backspace",
                         "Tab",
                         "KeyQ",
                         "KeyP",
                         "BracketLeft",
                         "BracketRight",
                         "Enter",
                         "ControlLeft",
                         "KeyA",
                         "Semicolon",
                         "Quote",
                         "Backquote",
                         "ShiftLeft",
                         "Backslash",
                         "KeyZ",
                         "Comma",
                         "Period",
                         "Slash",
                         "ShiftRight",
                         "NumpadMultiply",
                         "AltLeft",
                         "Space",
                         "CapsLock",
                         "F1",
                         "F10",
                         "NumLock",
                         "ScrollLock",
                         "Numpad7",
                         "NumpadSubtract",
                         "NumpadAdd",
                         "Numpad0",
                         "NumpadDecimal",
                         "IntlBackslash",
                         "F11",
                         "F12",
                         "NumpadEnter",
                         "ControlRight",
                         "NumpadDivide",
                         "AltRight",
                         "Home",
                         "ArrowUp",
                         "PageUp",
                         "ArrowLeft",
                         "ArrowRight",
                         "End",
                         "ArrowDown",
                         "PageDown",
                         "Insert",
                         "Delete",
                         "Pause"};
  for (const char* c : codes)
    if (auto k = KeyFromDomCode(c)) byCode.insert(*k);
  for (KeyCode k : byUsage)
    if (!byCode.count(k)) {
      // Letters, digits and the rest of a row are reached by their own codes;
      // look the key up among every code the table knows.
      bool found = false;
      std::string letter = "KeyA", digit = "Digit0", pad = "Numpad0";
      for (char ch = 'A'; ch <= 'Z' && !found; ++ch) letter[3] = ch, found = KeyFromDomCode(letter) == k;
      for (char ch = '0'; ch <= '9' && !found; ++ch)
        digit[5] = pad[6] = ch, found = KeyFromDomCode(digit) == k || KeyFromDomCode(pad) == k;
      for (int f = 1; f <= 12 && !found; ++f)
        found = KeyFromDomCode(std::string(1, 'F').append(std::to_string(f))) == k;
      EXPECT_TRUE(found) << std::hex << k;
    }
}

TEST(KeyPositions, HostKeys) {
  EXPECT_EQ(HotkeyOf(keys::Enter, true), Hotkey::ToggleFullscreen);
  EXPECT_EQ(HotkeyOf(keys::KpEnter, true), Hotkey::ToggleFullscreen);
  EXPECT_EQ(HotkeyOf(keys::Enter, false), Hotkey::None);
  EXPECT_EQ(HotkeyOf(0x58, false), Hotkey::Screenshot);
  EXPECT_EQ(HotkeyOf(kPauseKey, false), Hotkey::Pause);
  EXPECT_EQ(HotkeyOf(0x57, false), Hotkey::ToggleFullscreen);  // F11
  EXPECT_EQ(HotkeyOf(0x44, false), Hotkey::None);              // F10 stays the game's
}

TEST(Pause, ReasonsHoldUntilAllAreGoneAndTheToggleEndsThemAll) {
  PauseState p;
  EXPECT_FALSE(p.Paused());
  p.Hold(PauseState::kFocus, true);
  p.Hold(PauseState::kHidden, true);
  p.Hold(PauseState::kFocus, false);
  EXPECT_TRUE(p.Paused());
  p.Hold(PauseState::kHidden, false);
  EXPECT_FALSE(p.Paused());
  p.Toggle();
  EXPECT_EQ(p.Reasons(), PauseState::kKey);
  p.Hold(PauseState::kFocus, true);
  p.Toggle();  // the player resumes: focus is back, whatever was held
  EXPECT_FALSE(p.Paused());
}

TEST(Pause, SignDimsThePictureKeepsAlphaAndWritesInTheMiddle) {
  const int w = 320, h = 200, pitch = 330;
  std::vector<uint32_t> px(static_cast<size_t>(pitch) * h, 0xFFC08040u);
  DrawPauseSign(px.data(), w, h, pitch, 0xFF000000u);
  EXPECT_EQ(px[0], 0xFF604020u);  // dimmed, still opaque
  EXPECT_EQ(px[w], 0xFFC08040u);  // beyond the width: untouched
  int white = 0, whiteOutsideMiddle = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (px[static_cast<size_t>(y) * pitch + x] == 0xFFFFFFFFu) {
        ++white;
        if (y < h / 3 || y > 2 * h / 3) ++whiteOutsideMiddle;
      }
  EXPECT_GT(white, 50);
  EXPECT_EQ(whiteOutsideMiddle, 0);
}

}  // namespace
}  // namespace host
