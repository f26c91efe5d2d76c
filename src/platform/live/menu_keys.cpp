/*
 * Lets the player move a game key to another keyboard key or controller input, and shows the
 * current bindings as rows of text. Wait keeps the chosen row in waiting_, and PressKey or
 * PressPad then takes the next press, changes bindings_ at once and returns the settings lines to
 * write; an empty result means the bindings did not change. A refused press leaves the wait
 * running, while an accepted one ends it. What happened goes into note_, which Draw puts in the
 * footer.
 */
#include "platform/live/menu_keys.h"

#include <algorithm>
#include <iterator>

#include "platform/live/keypos.h"

namespace platform {
using namespace ::host;
namespace {

// The order here is the order of the screen's rows, and waiting_ is an index into it. In the
// Finnish texts a \x escape takes in every hex digit after it, so a letter a to f right behind one
// would need the string split there.
constexpr GameKey kGameKeys[] = {
    {keys::Left, "Left", "Vasen"},     {keys::Right, "Right", "Oikea"},
    {keys::Up, "Up", "Yl\x94s"},       {keys::Down, "Down", "Alas"},
    {keys::Enter, "Enter", "Enter"},   {keys::Esc, "Esc", "Esc"},
    {keys::Space, "Space", "V\x84li"}, {keys::B, "B", "B"},
    {kPauseKey, "Pause", "Tauko"},
};
constexpr int kGameKeyCount = static_cast<int>(std::size(kGameKeys));

// Every text of the screen, English then Finnish, in code page 437 (84h ä, 94h ö).
enum TextId : uint8_t {
  kTitle,
  kReset,
  kBack,
  kHint,
  kPress,
  kCancels,
  kIsNowOn,
  kIsAlreadyOn,
  kAnd,
  kSwapped,
  kHasNoKey,
  kWindowsOwn,
  kNoName,
  kResetDone,
  // The number of texts, not a text: it sizes kText.
  kTexts
};

struct Pair {
  const char* en;
  const char* fi;
};

// Indexed by TextId, so both lists must keep the same order. Too many entries will not compile,
// but a missing one leaves null pointers at the end.
constexpr Pair kText[kTexts] = {
    {"Keys", "N\x84pp\x84imet"},
    {"Reset to defaults", "Palauta oletukset"},
    {"Back", "Takaisin"},
    {"Enter, then the new key or button", "Enter, sitten uusi n\x84pp\x84in tai nappi"},
    {"Press a key or button for ", "Paina n\x84pp\x84int\x84 tai nappia: "},
    {" (Esc cancels)", " (Esc peruu)"},
    {" is now on ", " on nyt "},
    {" is already on ", " on jo "},
    {" and ", " ja "},
    {" swapped: ", " vaihdettu: "},
    {" has no key now", " on nyt ilman n\x84pp\x84int\x84"},
    {" is the window's own: choose another", " on ikkunan oma: valitse toinen"},
    {"That key has no name in the settings file: choose another",
     "Sille n\x84pp\x84imelle ei ole nime\x84 asetustiedostossa: valitse toinen"},
    {"Every key and button is its default again", "Oletukset palautettu"},
};

// The window's own keys stay where they are: the menu must stay reachable.
// The pause is a key the player may move.
bool WindowsOwn(KeyCode key) {
  const Hotkey hotkey = HotkeyOf(key, false);
  return hotkey != Hotkey::None && hotkey != Hotkey::Pause;
}

std::string NameOf(KeyCode key) { return std::string(KeyName(key)); }
std::string PadName(PadInput input) { return "pad " + std::string(PadInputName(input)); }
// The key of a settings line, with a hyphen; PadName has a space instead and is used in notices.
std::string PadKey(PadInput input) { return "pad-" + std::string(PadInputName(input)); }

// What a controller input does, as the settings file writes it.
std::string ActionText(const PadAction& action) {
  switch (action.kind) {
    case PadAction::None: return "none";
    case PadAction::Pause: return "pause";
    case PadAction::Key: return NameOf(action.key);
  }
  return "none";
}

// The controller's action that gives `key`: the pause is an action of its own.
PadAction ActionFor(KeyCode key) {
  return key == kPauseKey ? PadAction{PadAction::Pause, 0} : PadAction{PadAction::Key, key};
}

// The game key row an action or a key gives, or -1.
int RowOf(KeyCode key) {
  for (int i = 0; i < kGameKeyCount; ++i)
    if (kGameKeys[i].key == key) return i;
  return -1;
}
int RowOf(const PadAction& action) {
  // ActionFor gives a pause action key 0, so its row is found through kPauseKey and not through
  // the action's key.
  if (action.kind == PadAction::Pause) return RowOf(kPauseKey);
  return action.kind == PadAction::Key ? RowOf(action.key) : -1;
}

// The physical keys that deliver `key`: itself unless wired away, and every key wired to it.
std::vector<KeyCode> Holders(const KeyRemap& remap, KeyCode key) {
  // With Left and B swapped, the holders of Left are just B: Left itself is wired away, and B is
  // wired to it.
  std::vector<KeyCode> out;
  if (!remap.Remapped(key)) out.push_back(key);
  for (const auto& [physical, delivered] : remap.Wired())
    if (delivered == key) out.push_back(physical);
  return out;
}

std::vector<PadInput> PadHolders(const PadMapping& pad, const PadAction& action) {
  std::vector<PadInput> out;
  for (int i = 0; i < kPadInputs; ++i)
    if (pad[static_cast<size_t>(i)] == action) out.push_back(static_cast<PadInput>(i));
  return out;
}

}  // namespace

std::span<const GameKey> GameKeys() { return kGameKeys; }

const char* KeysScreen::Text(int id) const { return language_ == 1 ? kText[id].en : kText[id].fi; }

std::string KeysScreen::Label(int row) const { return language_ == 1 ? kGameKeys[row].en : kGameKeys[row].fi; }

// A conflict and how it was resolved: the other game key took the row's old
// key, or has none left when the row had none to give.
std::string KeysScreen::Swapped(int row, int other, const std::string& itsKey) const {
  // With Left's row moved to the B key, this reads "B and Left swapped: B is now on Left".
  std::string note = Label(other) + Text(kAnd) + Label(row) + Text(kSwapped) + Label(other);
  return note + (itsKey.empty() ? std::string(Text(kHasNoKey)) : Text(kIsNowOn) + itsKey);
}

// The nine game keys, then Reset at row 9 and Back at row 10, as Draw adds them.
int KeysScreen::Rows() const { return kGameKeyCount + 2; }

void KeysScreen::Clear() {
  waiting_ = -1;
  note_.clear();
}

void KeysScreen::Wait(int row) {
  note_.clear();
  // A row outside the game keys, such as Reset or Back, starts no wait.
  waiting_ = row >= 0 && row < kGameKeyCount ? row : -1;
}

// Unlike Clear, this leaves note_ as it was.
void KeysScreen::Cancel() { waiting_ = -1; }

std::vector<SettingLine> KeysScreen::PressKey(KeyCode physical, KeyCode delivered) {
  if (!Waiting()) return {};
  const std::string pressed = NameOf(physical);
  // What the key delivers is checked too, because the swap below hands that on to other keys.
  if (WindowsOwn(physical) || WindowsOwn(delivered)) {
    note_ = pressed + Text(kWindowsOwn);
    return {};  // still waiting
  }
  // Both names go into the settings lines, so a key without one cannot be saved.
  if (pressed.empty() || NameOf(delivered).empty()) {
    note_ = Text(kNoName);
    return {};
  }
  const int row = waiting_;
  waiting_ = -1;
  const KeyCode key = kGameKeys[row].key;
  if (delivered == key) {
    note_ = Label(row) + Text(kIsAlreadyOn) + pressed;
    return {};
  }
  // Found before the new binding is set, or the pressed key would count as a holder. From the
  // defaults, B pressed for Left finds Left alone: B then delivers Left, Left delivers B, and two
  // lines are returned.
  std::vector<KeyCode> holders = Holders(bindings_.keys, key);
  std::erase(holders, physical);
  std::vector<SettingLine> lines;
  bindings_.keys.Set(physical, key);
  lines.emplace_back(pressed, NameOf(key));
  for (KeyCode holder : holders) {
    // Every former holder takes what the pressed key delivered, so the row ends with the pressed
    // key as its only one.
    bindings_.keys.Set(holder, delivered);
    lines.emplace_back(NameOf(holder), NameOf(delivered));
  }
  const int other = RowOf(delivered);
  note_ = Label(row) + Text(kIsNowOn) + pressed;
  // If the pressed key delivered no game key, other is -1 and the plain notice stays.
  if (other >= 0) note_ = Swapped(row, other, holders.empty() ? "" : NameOf(holders[0]));
  return lines;
}

std::vector<SettingLine> KeysScreen::PressPad(PadInput input) {
  if (!Waiting()) return {};
  const std::string pressed = PadName(input);
  if (input == PadInput::Guide) {
    note_ = pressed + Text(kWindowsOwn);
    return {};
  }
  const int row = waiting_;
  waiting_ = -1;
  PadAction& slot = bindings_.pad[static_cast<size_t>(input)];
  const PadAction wanted = ActionFor(kGameKeys[row].key);
  // A copy, since slot refers into bindings_.pad and is overwritten before the holders are given
  // the old action.
  const PadAction old = slot;
  if (old == wanted) {
    note_ = Label(row) + Text(kIsAlreadyOn) + pressed;
    return {};
  }
  // Must come before slot changes; otherwise this input would be listed as a holder and get its
  // old action back.
  const std::vector<PadInput> holders = PadHolders(bindings_.pad, wanted);
  std::vector<SettingLine> lines;
  slot = wanted;
  lines.emplace_back(PadKey(input), ActionText(wanted));
  for (PadInput holder : holders) {
    bindings_.pad[static_cast<size_t>(holder)] = old;
    lines.emplace_back(PadKey(holder), ActionText(old));
  }
  const int other = RowOf(old);
  note_ = Label(row) + Text(kIsNowOn) + pressed;
  if (other >= 0) note_ = Swapped(row, other, holders.empty() ? "" : PadName(holders[0]));
  return lines;
}

std::vector<SettingLine> KeysScreen::Reset() {
  std::vector<SettingLine> lines;
  // A key wired away is wired to itself: the line stays, and says the default.
  for (const auto& [physical, delivered] : bindings_.keys.Wired())
    lines.emplace_back(NameOf(physical), NameOf(physical));
  const PadMapping defaults = DefaultPadMapping();
  for (int i = 0; i < kPadInputs; ++i)
    if (bindings_.pad[static_cast<size_t>(i)] != defaults[static_cast<size_t>(i)])
      lines.emplace_back(PadKey(static_cast<PadInput>(i)), ActionText(defaults[static_cast<size_t>(i)]));
  // The loops above compare the old bindings with the defaults, so the reset has to follow them.
  bindings_ = KeyBindings{};
  waiting_ = -1;
  note_ = Text(kResetDone);
  return lines;
}

std::string KeysScreen::KeysOf(KeyCode key) const {
  std::string out;
  for (KeyCode holder : Holders(bindings_.keys, key)) out += (out.empty() ? "" : ", ") + NameOf(holder);
  // The dash marks a game key without a keyboard key; PadsOf returns an empty string instead, and
  // Draw then leaves that column out.
  return out.empty() ? "-" : out;
}

std::string KeysScreen::PadsOf(KeyCode key) const {
  std::string out;
  for (PadInput input : PadHolders(bindings_.pad, ActionFor(key)))
    out += (out.empty() ? "pad " : ", ") + std::string(PadInputName(input));
  return out;
}

void KeysScreen::Draw(std::string& title, std::vector<std::string>& rows, std::string& footer) const {
  title = Text(kTitle);
  rows.clear();
  for (int i = 0; i < kGameKeyCount; ++i) {
    // In columns: the game key, its keys, its controller inputs.
    std::string row = Label(i);
    // Keys start at column 7, or one space after a longer label. The max also keeps resize from
    // cutting text off.
    row.resize(std::max<size_t>(row.size() + 1, 7), ' ');
    row += KeysOf(kGameKeys[i].key);
    if (const std::string pads = PadsOf(kGameKeys[i].key); !pads.empty()) {
      // Controller inputs start at column 16, or two spaces after longer text: a row of 11
      // characters is padded to 16, one of 19 to 21.
      row.resize(std::max<size_t>(row.size() + 2, 16), ' ');
      row += pads;
    }
    rows.push_back(row);
  }
  rows.emplace_back(Text(kReset));
  rows.emplace_back(Text(kBack));
  if (Waiting())  // a key refused is said before the wait goes on
    footer = (note_.empty() ? "" : note_ + ". ") + Text(kPress) + Label(waiting_) + Text(kCancels);
  else
    footer = note_.empty() ? Text(kHint) : note_;
}

}  // namespace platform
