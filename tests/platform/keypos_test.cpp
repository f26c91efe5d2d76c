// Keys by position, shared by the live backends: USB usages and browser key
// codes name the same PC keys; the host's own keys; the pause and its sign.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/romfont.h"
#include "platform/live/keypos.h"
#include "platform/live/pause.h"
#include "platform/picture/overlay.h"

namespace platform {
using namespace ::host;
namespace {

TEST(KeyPositions, BrowserCodesGiveTheKeysOfTheirPlace) {
  struct Case {
    const char* code;
    KeyCode key;
  };
  // Codes name places, not letters: KeyY is 0x15 whatever the layout prints there. Keys that share
  // a base code are told apart by kExtended, as the keypad's divide, kExtended | 0x35, and the
  // slash, 0x35.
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
    // This stops the test before the next line would dereference an empty result.
    ASSERT_TRUE(KeyFromDomCode(c.code).has_value()) << c.code;
    EXPECT_EQ(*KeyFromDomCode(c.code), c.key) << c.code;
  }
  // Unknown codes and the empty string give no key rather than a default one, and the match is
  // case-sensitive: ArrowUp is a key, arrowup is not.
  for (const char* none : {"", "MetaLeft", "PrintScreen", "AudioVolumeMute", "arrowup"})
    EXPECT_FALSE(KeyFromDomCode(none).has_value()) << none;
}

// The check runs one way: each key found by a USB usage must also be reached by some browser code.
// A key known only by browser code would not fail it.
TEST(KeyPositions, EveryKeyByUsageIsReachableByBrowserCode) {
  std::set<KeyCode> byUsage, byCode;
  // Usages without a PC key give an empty result and are left out, so the whole range can be
  // tried.
  for (int usage = 0; usage < 256; ++usage)
    if (auto k = KeyFromUsbUsage(usage)) byUsage.insert(*k);
  // Runs of letters, digits and function keys are given here only in part; the search below covers
  // the rest of them. A key outside those runs has to be listed here, or the test fails for it.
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
      // Templates whose last character is overwritten in place: index 3 of KeyA, 5 of Digit0, 6 of
      // Numpad0. An unknown code gives an empty result, which equals no key, so it cannot end the
      // search by mistake.
      std::string letter = "KeyA", digit = "Digit0", pad = "Numpad0";
      for (char ch = 'A'; ch <= 'Z' && !found; ++ch) letter[3] = ch, found = KeyFromDomCode(letter) == k;
      // One character serves both strings, so the digit row and the keypad are tried together.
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

// The one rule both live backends give a key down its BIOS character by.
TEST(KeyPositions, AKeyDownsCharacterComesFromItsTextOrTheUsTable) {
  struct Case {
    KeyCode key;
    bool usWord, wantsCharacters;
    int typed;                    // the code page 437 character of its text, -1 for none
    std::optional<int> expected;  // -1: the US table's word; nullopt: types nothing
  };
  const Case cases[] = {
      {0x1E, false, true, 0x84, 0x84},            // A on a layout that types ä
      {0x1E, false, true, -1, std::nullopt},      // a dead key, or the euro sign
      {0x1E, true, true, 0x84, -1},               // Ctrl+A, or A wired to another key
      {0x1E, false, false, 0x84, -1},             // the program's own handler wants no characters
      {0x48, false, true, '8', '8'},              // keypad 8 with NumLock on
      {0x48, false, true, -1, 0},                 // with NumLock off: 00h
      {keys::Up, false, true, -1, -1},            // a grey key types nothing of the layout
      {keys::Enter, false, true, '\r', -1},       // nor do Enter, Esc, Tab and Backspace
      {keys::LShift, false, true, -1, -1},        // nor the shift keys
      {kExtended | 0x35, false, true, '/', '/'},  // the grey slash is the layout's
  };
  for (const Case& c : cases) {
    const KeyText kind = CharacterSource(c.key, c.usWord, c.wantsCharacters);
    const std::optional<int> character = kind == KeyText::None ? -1 : TypedCharacter(kind, c.typed);
    EXPECT_EQ(character, c.expected) << std::hex << c.key << " typed " << c.typed;
  }
}

TEST(Pause, ReasonsHoldUntilAllAreGoneAndTheToggleEndsThemAll) {
  // Reasons add up, and each is cleared on its own: after focus returns, kHidden still holds the
  // pause. Toggle depends on the state: when running it adds kKey, and when paused it clears every
  // reason, including a kFocus that was never released.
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
  // The pitch is ten pixels more than the width, so px[w] is the first padding pixel of the top
  // row and shows whether the dimming runs over the edge.
  const int w = 320, h = 200, pitch = 330;
  std::vector<uint32_t> px(static_cast<size_t>(pitch) * h, 0xFFC08040u);
  DrawPauseSign(px.data(), w, h, pitch, 0xFF000000u);
  // Each colour channel is halved, C0 to 60, 80 to 40 and 40 to 20, while the bits of the mask
  // passed in, 0xFF000000, stay set.
  EXPECT_EQ(px[0], 0xFF604020u);  // dimmed, still opaque
  EXPECT_EQ(px[w], 0xFFC08040u);  // beyond the width: untouched
  int white = 0, whiteOutsideMiddle = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (px[static_cast<size_t>(y) * pitch + x] == 0xFFFFFFFFu) {
        // The dimmed background is 0xFF604020, so a pure white pixel can only belong to the sign.
        ++white;
        // For 200 rows the middle is 66 to 133. Only the height is checked, not the position
        // across.
        if (y < h / 3 || y > 2 * h / 3) ++whiteOutsideMiddle;
      }
  // Without this minimum, a sign that draws no writing at all would pass the check on its place.
  EXPECT_GT(white, 50);
  EXPECT_EQ(whiteOutsideMiddle, 0);
}

// The notice's text as the player reads it: each line of the band, cell by
// cell, matched against the ROM font's glyphs ('?' for a cell that is none).
std::vector<std::string> ReadNotice(const std::vector<uint32_t>& px, int w, int pitch, OverlayBand band, int scale) {
  std::vector<std::string> lines;
  for (int top = band.y + 2 * scale; top + 8 * scale <= band.y + band.h; top += 10 * scale) {
    std::string line;
    for (int left = 4 * scale; left + 8 * scale <= w; left += 8 * scale) {
      uint8_t cell[8] = {};
      for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 8; ++gx)
          if (px[static_cast<size_t>(top + gy * scale) * pitch + left + gx * scale] == 0xFFFFFFFFu)
            cell[gy] |= static_cast<uint8_t>(0x80 >> gx);
      char c = '?';
      for (int g = 32; g < 127; ++g)
        if (std::memcmp(cell, &kRomFont8x8[g * 8], 8) == 0) {
          c = static_cast<char>(g);
          break;
        }
      line += c;
    }
    lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  }
  return lines;
}

// A notice longer than a line is wrapped, never cut: at every scale the band
// holds the whole of it, words kept whole where a line can hold them.
TEST(Pause, TheNoticeIsReadWholeAtEverySize) {
  const std::string longWord = "Can't load " + std::string(60, 'x') + ".txt: unknown key 'Foo'";
  const std::string messages[] = {
      "State 3 saved",
      "Can't save the state: No space left on device",
      "Screenshot failed: No such file or directory",
      "Can't load state 12:3: unknown key '\\x1b]0;owned\\x07'",
      longWord,
  };
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{320, 200}, {320, 240}, {640, 400}, {960, 720}, {1440, 1080}};
  auto withoutBlanks = [](std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
  };
  for (const Size& size : sizes)
    for (const std::string& message : messages) {
      SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + ": " + message);
      const int pitch = size.w + 8, scale = std::max(1, size.h / 200);
      std::vector<uint32_t> px(static_cast<size_t>(pitch) * size.h, 0xFF808080u);
      const OverlayBand band = DrawOverlayLine(px.data(), size.w, size.h, pitch, 0xFF000000u, message);
      EXPECT_EQ(band.y + band.h, size.h);
      EXPECT_EQ(band.y, OverlayBandOf(size.w, size.h, message).y);
      const std::vector<std::string> lines = ReadNotice(px, size.w, pitch, band, scale);
      std::string read;
      for (const std::string& line : lines) {
        EXPECT_FALSE(line.empty() || line.front() == ' ') << "'" << line << "'";
        read += line + " ";
      }
      EXPECT_EQ(withoutBlanks(read), withoutBlanks(message));
      if (message != longWord) EXPECT_EQ(read, message + " ") << "a word was broken";
      if (message.size() < 30) EXPECT_EQ(band.h, 12 * scale) << "a short notice takes more than its line";
      // Nothing is written above the band.
      EXPECT_EQ(std::count(px.begin(), px.begin() + static_cast<ptrdiff_t>(band.y) * pitch, 0xFFFFFFFFu), 0);
    }
}

}  // namespace
}  // namespace platform
