// The keyboard as SDL reports it: positions to set-1 codes, and BIOS words that
// carry the characters of the player's own layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/testing.h"
#include "platform/backend.h"
#include "platform/sdl/keymap.h"

namespace platform::sdl {
using namespace ::host;
namespace {

// Keys that share a code byte are told apart by kExtended alone: the grey Up is kExtended | 0x48
// and keypad 8 is plain 0x48. The codes follow the position and not the letter printed on the key,
// so Y stays 0x15 and Z stays 0x2C on a German keyboard, where the two letters are swapped.
TEST(SdlKeys, ScancodesGiveSetOneCodesByPosition) {
  struct Case {
    SDL_Scancode scancode;
    KeyCode key;
  };
  const Case cases[] = {
      {SDL_SCANCODE_UP, kExtended | 0x48},
      {SDL_SCANCODE_KP_8, 0x48},
      {SDL_SCANCODE_LEFT, kExtended | 0x4B},
      {SDL_SCANCODE_KP_4, 0x4B},
      {SDL_SCANCODE_RIGHT, kExtended | 0x4D},
      {SDL_SCANCODE_KP_6, 0x4D},
      {SDL_SCANCODE_RETURN, 0x1C},
      {SDL_SCANCODE_KP_ENTER, kExtended | 0x1C},
      {SDL_SCANCODE_LCTRL, 0x1D},
      {SDL_SCANCODE_RCTRL, kExtended | 0x1D},
      {SDL_SCANCODE_LALT, 0x38},
      {SDL_SCANCODE_RALT, kExtended | 0x38},
      {SDL_SCANCODE_SLASH, 0x35},
      {SDL_SCANCODE_KP_DIVIDE, kExtended | 0x35},
      {SDL_SCANCODE_KP_MULTIPLY, 0x37},
      {SDL_SCANCODE_DELETE, kExtended | 0x53},
      {SDL_SCANCODE_KP_PERIOD, 0x53},
      {SDL_SCANCODE_PAUSE, kPauseKey},
      {SDL_SCANCODE_ESCAPE, 0x01},
      {SDL_SCANCODE_A, 0x1E},
      {SDL_SCANCODE_Y, 0x15},
      {SDL_SCANCODE_Z, 0x2C},
      {SDL_SCANCODE_APOSTROPHE, 0x28},
      {SDL_SCANCODE_SEMICOLON, 0x27},
      {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
      {SDL_SCANCODE_NONUSHASH, 0x2B},
      {SDL_SCANCODE_F10, 0x44},
      {SDL_SCANCODE_F11, 0x57},
      {SDL_SCANCODE_F12, 0x58},
      {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
  };
  for (const Case& c : cases) {
    std::optional<KeyCode> key = KeyFromScancode(c.scancode);
    ASSERT_TRUE(key.has_value()) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(*key, c.key) << SDL_GetScancodeName(c.scancode);
  }
  // Keys the PC keyboard of the day did not have reach nothing.
  for (SDL_Scancode none : {SDL_SCANCODE_LGUI, SDL_SCANCODE_PRINTSCREEN, SDL_SCANCODE_MUTE, SDL_SCANCODE_UNKNOWN})
    EXPECT_FALSE(KeyFromScancode(none).has_value()) << SDL_GetScancodeName(none);
}

// Works backwards from the table above: it collects each code that some scancode yields, then
// looks up each script name with FindKey and demands that its code is in that collection. A name
// that fails here is a key a script can press and a player can't.
TEST(SdlKeys, EveryKeyOfTheInputScriptsHasAScancode) {
  std::vector<KeyCode> reachable;
  // The loop also passes numbers SDL has given no key, so KeyFromScancode must answer with nothing
  // for those rather than index past a table.
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
    if (auto key = KeyFromScancode(static_cast<SDL_Scancode>(s))) reachable.push_back(*key);
  std::vector<std::string> names = {"Space", "Enter", "Esc",  "Backspace", "Tab",    "LShift",  "RShift", "LCtrl",
                                    "LAlt",  "Up",    "Down", "Left",      "Right",  "Home",    "End",    "PgUp",
                                    "PgDn",  "Ins",   "Del",  "KpEnter",   "KpPlus", "KpMinus", "Pause"};
  for (char c = 'a'; c <= 'z'; ++c) names.emplace_back(1, c);
  // The comma keeps both calls inside the loop without braces; '5' adds "5" and "Kp5".
  for (char c = '0'; c <= '9'; ++c) names.emplace_back(1, c), names.push_back(std::string("Kp") + c);
  for (const char* f : {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"}) names.push_back(f);
  for (const std::string& name : names) {
    std::optional<KeyCode> key = FindKey(name);
    ASSERT_TRUE(key.has_value()) << name;
    EXPECT_NE(std::find(reachable.begin(), reachable.end(), *key), reachable.end()) << name;
  }
}

// Either Alt works with either Enter. Enter alone or with Ctrl is no hotkey and stays an ordinary
// key, while F11 and F12 need no modifier.
TEST(SdlKeys, HotkeysAreAltEnterF11AndF12) {
  EXPECT_EQ(HotkeyOf(SDL_SCANCODE_RETURN, KMOD_LALT), Hotkey::ToggleFullscreen);
  EXPECT_EQ(HotkeyOf(SDL_SCANCODE_KP_ENTER, KMOD_RALT), Hotkey::ToggleFullscreen);
  EXPECT_EQ(HotkeyOf(SDL_SCANCODE_RETURN, KMOD_NONE), Hotkey::None);
  EXPECT_EQ(HotkeyOf(SDL_SCANCODE_RETURN, KMOD_LCTRL), Hotkey::None);
  EXPECT_EQ(HotkeyOf(SDL_SCANCODE_F12, KMOD_NONE), Hotkey::Screenshot);
  EXPECT_EQ(HotkeyOf(SDL_SCANCODE_F11, KMOD_NONE), Hotkey::ToggleFullscreen);
  EXPECT_EQ(HotkeyOf(SDL_SCANCODE_F10, KMOD_NONE), Hotkey::None);
}

// The input is UTF-8 and only its last character counts. The result is the code page 437 byte, or
// -1 when the text is empty or the character has no place there. The 132 (0x84) for ä returns as
// the low byte of the BIOS word 0x2884 further down.
TEST(SdlKeys, TextIsReadAsCodePage437) {
  EXPECT_EQ(LastCharacterCp437("a"), 'a');
  EXPECT_EQ(LastCharacterCp437("\xC3\xA4"), 132);     // ä
  EXPECT_EQ(LastCharacterCp437("\xC3\x84"), 142);     // Ä
  EXPECT_EQ(LastCharacterCp437("\xC2\xB4k"), 'k');    // a dead accent that did not combine, then k
  EXPECT_EQ(LastCharacterCp437("\xE2\x82\xAC"), -1);  // the euro sign: not in the code page
  EXPECT_EQ(LastCharacterCp437(""), -1);
}

// ---- keys through the host: the interrupt line during play ----

std::vector<uint8_t> bytes;
// Installed as the program's key handler. It keeps no state of its own but appends to the shared
// list above, which each use must clear first.
void Record(uint8_t b) { bytes.push_back(b); }

// A break code is the make code with 0x80 added, and an extended key repeats its 0xE0 prefix
// before both: Up gives E0 48, then E0 C8 (0x48 + 0x80). Pause sends its whole six-byte sequence
// at the press, so its release must add nothing.
TEST(SdlKeys, TheProgramsHandlerGetsSetOneBytesWithPrefixes) {
  struct Case {
    SDL_Scancode scancode;
    std::vector<uint8_t> press;  // make, then break
  };
  const Case cases[] = {
      {SDL_SCANCODE_UP, {0xE0, 0x48, 0xE0, 0xC8}},
      {SDL_SCANCODE_KP_8, {0x48, 0xC8}},
      {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C, 0xE0, 0x9C}},
      {SDL_SCANCODE_RCTRL, {0xE0, 0x1D, 0xE0, 0x9D}},
      {SDL_SCANCODE_A, {0x1E, 0x9E}},
      {SDL_SCANCODE_PAUSE, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},  // and nothing on release
  };
  for (const Case& c : cases) {
    ResetMachine();
    SetKeyVector(Record);
    bytes.clear();
    // A new reader for each case, so that no key still held or waiting for text carries over from
    // the one before.
    KeyReader reader;
    reader.OnKeyDown(c.scancode, KMOD_NONE, false);
    reader.OnText("a");  // printable keys must not wait for text while the handler is in
    reader.OnKeyUp(c.scancode);
    reader.EndOfEvents();
    EXPECT_EQ(bytes, c.press) << SDL_GetScancodeName(c.scancode);
  }
  // A held key repeats its make code.
  ResetMachine();
  SetKeyVector(Record);
  bytes.clear();
  KeyReader reader;
  reader.OnKeyDown(SDL_SCANCODE_RIGHT, KMOD_NONE, false);
  // The last argument marks an auto-repeat. The make code goes out again with its prefix, and the
  // single release at the end gives a single break code.
  reader.OnKeyDown(SDL_SCANCODE_RIGHT, KMOD_NONE, true);
  reader.OnKeyUp(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xE0, 0x4D, 0xE0, 0x4D, 0xE0, 0xCD}));
  ResetMachine();
}

// ---- keys through the host: BIOS words in the menus ----

struct Event {
  // One step of a scripted input. End closes a drain of the event queue, which is how a case puts
  // a key and its text into different drains. Fields a kind doesn't use keep their defaults.
  enum Kind { Down, Repeat, Up, Text, End } kind;
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  Uint16 modifiers = KMOD_NONE;
  const char* text = "";
};
Event Down(SDL_Scancode s, Uint16 m = KMOD_NONE) { return {Event::Down, s, m}; }
Event Repeat(SDL_Scancode s, Uint16 m = KMOD_NONE) { return {Event::Repeat, s, m}; }
Event Up(SDL_Scancode s) { return {Event::Up, s}; }
Event Text(const char* t) { return {Event::Text, SDL_SCANCODE_UNKNOWN, KMOD_NONE, t}; }
Event End() { return {Event::End}; }

// Plays the events into a new reader with no key handler installed, then empties the BIOS key
// queue and returns its words in order. The machine is reset before and after, so a case neither
// finds keys left by another nor leaves any.
std::vector<uint16_t> BiosWordsOf(const std::vector<Event>& events) {
  ResetMachine();
  KeyReader reader;
  for (const Event& e : events) {
    switch (e.kind) {
      case Event::Down: reader.OnKeyDown(e.scancode, e.modifiers, false); break;
      case Event::Repeat: reader.OnKeyDown(e.scancode, e.modifiers, true); break;
      case Event::Up: reader.OnKeyUp(e.scancode); break;
      case Event::Text: reader.OnText(e.text); break;
      case Event::End: reader.EndOfEvents(); break;
    }
  }
  // Closes the last drain, so that a case need not end with End itself.
  reader.EndOfEvents();
  std::vector<uint16_t> words;
  while (BiosKeyAvailable()) words.push_back(BiosReadKey());
  ResetMachine();
  return words;
}

// The high byte of a word is the key's position and the low byte its character in code page 437:
// 0x1E61 is key 0x1E with 'a' (0x61). A printable key therefore waits for its text, and the two
// are joined when it comes. That is why a composed ä carries the code of the A key, 0x1E84, and
// not that of the dead key before it. Ctrl and left Alt don't wait: Ctrl+A is 0x1E01, and Alt+A is
// 0x1E00 with the text after it dropped.
TEST(SdlKeys, BiosWordsCarryTheLayoutsCharacters) {
  struct Case {
    const char* what;
    std::vector<Event> events;
    std::vector<uint16_t> words;
  };
  // Q is the key at the apostrophe's position, code 0x28, and not the letter Q.
  const SDL_Scancode A = SDL_SCANCODE_A, Q = SDL_SCANCODE_APOSTROPHE;
  const Case cases[] = {
      {"a US a", {Down(A), Text("a"), Up(A)}, {0x1E61}},
      {"the Finnish a-umlaut key", {Down(Q), Text("\xC3\xA4"), Up(Q)}, {0x2884}},
      {"shifted, the capital",
       {Down(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT), Down(Q, KMOD_LSHIFT), Text("\xC3\x84"), Up(Q), Up(SDL_SCANCODE_LSHIFT)},
       {0x288E}},
      {"a German keyboard's z where a US one has y", {Down(SDL_SCANCODE_Y), Text("z")}, {0x157A}},
      {"the text may come in a later drain", {Down(A), End(), Text("a"), Up(A)}, {0x1E61}},
      {"a dead key types nothing, the next key the composed letter",
       {Down(SDL_SCANCODE_RIGHTBRACKET), End(), Up(SDL_SCANCODE_RIGHTBRACKET), Down(A), Text("\xC3\xA4"), Up(A)},
       {0x1E84}},
      {"a key whose next key comes before any text typed nothing",
       {Down(A), Down(SDL_SCANCODE_B), Text("b")},
       {0x3062}},
      {"auto-repeat adds a word for each repeat",
       {Down(A), Text("a"), Repeat(A), Text("a"), Repeat(A), Text("a")},
       {0x1E61, 0x1E61, 0x1E61}},
      {"AltGr types the layout's character",
       {Down(SDL_SCANCODE_RALT, KMOD_MODE), Down(SDL_SCANCODE_2, KMOD_MODE), Text("@")},
       {0x0340}},
      {"a character outside code page 437 types nothing",
       {Down(SDL_SCANCODE_RALT, KMOD_MODE), Down(SDL_SCANCODE_E, KMOD_MODE), Text("\xE2\x82\xAC"), Down(SDL_SCANCODE_X),
        Text("x")},
       {0x2D78}},
      {"Ctrl makes the control code without waiting for text",
       {Down(SDL_SCANCODE_LCTRL, KMOD_LCTRL), Down(A, KMOD_LCTRL)},
       {0x1E01}},
      {"left Alt makes the Alt word", {Down(SDL_SCANCODE_LALT, KMOD_LALT), Down(A, KMOD_LALT), Text("a")}, {0x1E00}},
      {"keypad with NumLock off", {Down(SDL_SCANCODE_KP_8), Up(SDL_SCANCODE_KP_8)}, {0x4800}},
      {"keypad with NumLock on", {Down(SDL_SCANCODE_KP_8, KMOD_NUM), Text("8")}, {0x4838}},
      {"keypad Enter", {Down(SDL_SCANCODE_KP_ENTER)}, {0xE00D}},
      {"keypad slash", {Down(SDL_SCANCODE_KP_DIVIDE), Text("/")}, {0xE02F}},
      {"the grey Up", {Down(SDL_SCANCODE_UP)}, {0x48E0}},
      {"Enter, Backspace and Esc",
       {Down(SDL_SCANCODE_RETURN), Down(SDL_SCANCODE_BACKSPACE), Down(SDL_SCANCODE_ESCAPE)},
       {0x1C0D, 0x0E08, 0x011B}},
      {"the 102nd key with the layout's character", {Down(SDL_SCANCODE_NONUSBACKSLASH), Text("<")}, {0x563C}},
      {"text with no key is dropped", {Text("a")}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(BiosWordsOf(c.events), c.words) << c.what;
}

}  // namespace
}  // namespace platform::sdl
