/*
 * Checks a setting's text against a constexpr table of rows and moves the result in and out of
 * WindowSettings. Text goes through SettingValue first, which turns it into the table's own
 * spelling or refuses it; SetSetting then stores that spelling without checking it again. Which
 * kind of member pointer a row's field holds picks the branch in each of these functions, so the
 * rows need no separate type tag. The default constructor takes the same path for every row's
 * default.
 */
#include "platform/live/settings_table.h"

#include <cctype>
#include <charconv>

#include "platform/language.h"

namespace platform {
using namespace ::host;
namespace {

// The settings, in the order --help and the docs list them.
constexpr SettingRow kSettingRows[] = {
    {.key = "fullscreen",
     .field = &WindowSettings::fullscreen,
     .defaultValue = "no",
     .flag = "--fullscreen",
     .help = "start in desktop fullscreen (Alt+Enter or F11 toggles)",
     .offFlag = "--windowed",
     .offHelp = "start in a window"},
    {.key = "scale",
     .field = &WindowSettings::scale,
     .choices = {"auto"},
     .min = 1,
     .max = 16,
     .defaultValue = "auto",
     .flag = "--scale",
     .valueName = "N",
     .help = "initial window size: N times 320x240 (1..16), or auto (fits the desktop)"},
    {.key = "aspect",
     .field = &WindowSettings::aspect,
     .choices = {"4:3", "none"},
     .defaultValue = "4:3",
     .flag = "--aspect",
     .valueName = "MODE",
     .help = "4:3 (default: pixels as tall as on a CRT) or none (square)"},
    {.key = "integer-scale",
     .field = &WindowSettings::integerScale,
     .defaultValue = "no",
     .flag = "--integer-scale",
     .help = "scale by whole multiples only"},
    {.key = "present",
     .field = &WindowSettings::present,
     .choices = {"vsync", "dos-rate"},
     .defaultValue = "vsync",
     .flag = "--present",
     .valueName = "MODE",
     .help = "vsync (default: at the display's refresh) or dos-rate (every 70 Hz refresh)"},
    {.key = "pause-on-focus-loss",
     .field = &WindowSettings::pauseOnFocusLoss,
     .defaultValue = "yes",
     .flag = "--pause-on-focus-loss",
     .help = "hold the game (or not) while another window has the focus",
     .offFlag = "--no-pause-on-focus-loss"},
    {.key = "menu-hint",
     .field = &WindowSettings::menuHint,
     .defaultValue = "yes",
     .flag = "--menu-hint",
     .help = "say \"F1: menu\" (or not) over the picture for a few seconds at the start",
     .offFlag = "--no-menu-hint"},
    // A run's language is part of the run: a script's own, or this for one
    // that names none (main.cpp); the file's only for runs without --input.
    {.key = "language",
     .field = &WindowSettings::language,
     .choices = {kLanguageNames[0], kLanguageNames[1]},
     .defaultValue = kLanguageNames[0],
     .flag = "--language",
     .valueName = "LANG",
     .help = "the menus' language: fi (default: the original) or en; a recording keeps its own"},
    {.key = "splits",
     .field = &WindowSettings::splits,
     .defaultValue = "no",
     .flag = "--split-timer",
     .help = "show (or not) the level's time against its best kept split in the picture's corner",
     .offFlag = "--no-split-timer"},
};

// Each byte goes through unsigned char because std::tolower is undefined for negative values,
// which a plain char can hold for bytes above 127.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Nothing is a third answer, apart from false: "Off" gives false, while "2" or an empty text gives
// nothing, so the caller can refuse it.
std::optional<bool> BoolValue(std::string_view v) {
  for (std::string_view yes : {"yes", "on", "true", "1"})
    if (SameName(v, yes)) return true;
  for (std::string_view no : {"no", "off", "false", "0"})
    if (SameName(v, no)) return false;
  return std::nullopt;
}

// Returns the table's spelling, not the player's: "VSYNC" gives "vsync". Rows with fewer than four
// choices leave empty slots, which are skipped so that an empty text never matches one.
std::optional<std::string_view> Choice(const SettingRow& row, std::string_view v) {
  for (std::string_view c : row.choices)
    if (!c.empty() && SameName(v, c)) return c;
  return std::nullopt;
}

}  // namespace

// The result of SettingValue is dereferenced unchecked, so a row's defaultValue must be one that
// the row itself accepts. The bool and int fields have no initialisers of their own and get their
// first value here; a new one without a row would stay indeterminate.
WindowSettings::WindowSettings() {
  for (const SettingRow& row : kSettingRows) SetSetting(*this, row, *SettingValue(row, row.defaultValue));
}

std::span<const SettingRow> SettingRows() { return kSettingRows; }

// The pointer goes into the static table, so it stays valid for the whole run and the caller does
// not own it.
const SettingRow* FindSettingRow(std::string_view key) {
  for (const SettingRow& row : kSettingRows)
    if (SameName(row.key, key)) return &row;
  return nullptr;
}

std::optional<std::string> SettingValue(const SettingRow& row, std::string_view text) {
  if (std::holds_alternative<bool WindowSettings::*>(row.field)) {
    const std::optional<bool> b = BoolValue(text);
    if (!b) return std::nullopt;
    return *b ? "yes" : "no";
  }
  // The words come before the number, so an int row can take "auto" as well as digits.
  if (const std::optional<std::string_view> choice = Choice(row, text)) return std::string(*choice);
  if (std::holds_alternative<int WindowSettings::*>(row.field)) {
    // Digits only (a leading + too, as the file has always taken it).
    std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
    int n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // std::from_chars takes a minus but no plus, hence the stripped sign above and the test for
    // '-' here, which also refuses "+-3". The end test refuses trailing text such as "2x", and ec
    // reports a number too large for int.
    if (digits.empty() || digits[0] == '-' || ec != std::errc{} || end != digits.data() + digits.size() ||
        n < row.min || n > row.max)
      return std::nullopt;
    // Written afresh from the number, so "+03" comes back as "3".
    return std::to_string(n);
  }
  return std::nullopt;
}

std::string SettingWants(const SettingRow& row) {
  if (std::holds_alternative<bool WindowSettings::*>(row.field)) return "yes or no";
  std::string out;
  size_t count = 0;
  for (std::string_view c : row.choices) count += !c.empty();
  const bool number = std::holds_alternative<int WindowSettings::*>(row.field);
  // The total is needed before joining starts, because the last item gets " or " in front and
  // earlier ones a comma. For scale it is 1 word + 1 number = 2, giving "auto or a number 1..16".
  const size_t items = count + (number ? 1 : 0);
  size_t i = 0;
  auto add = [&](std::string_view item) {
    if (i > 0) out += i + 1 == items ? " or " : ", ";
    out += item;
    ++i;
  };
  for (std::string_view c : row.choices)
    if (!c.empty()) add(c);
  if (number) add("a number " + std::to_string(row.min) + ".." + std::to_string(row.max));
  return out;
}

// Expects SettingValue's spelling: a raw "on" or "YES" would store false here.
void SetSetting(WindowSettings& s, const SettingRow& row, std::string_view value) {
  if (auto* b = std::get_if<bool WindowSettings::*>(&row.field)) s.** b = value == "yes";
  if (auto* n = std::get_if<int WindowSettings::*>(&row.field)) {
    // std::from_chars leaves its target alone when it finds no digits, so without this reset
    // "auto" would keep an earlier 3.
    s.** n = 0;
    std::from_chars(value.data(), value.data() + value.size(), s.**n);  // a word ("auto") leaves 0
  }
  if (auto* t = std::get_if<std::string WindowSettings::*>(&row.field)) s.** t = value;
}

// Undoes SetSetting: a scale of 0 reads back as "auto" and 3 as "3". The final std::get can't
// throw, since string is the one kind left by then.
std::string GetSetting(const WindowSettings& s, const SettingRow& row) {
  if (auto* b = std::get_if<bool WindowSettings::*>(&row.field)) return s.**b ? "yes" : "no";
  if (auto* n = std::get_if<int WindowSettings::*>(&row.field))
    return s.**n == 0 && !row.choices[0].empty() ? std::string(row.choices[0]) : std::to_string(s.**n);
  return s.*std::get<std::string WindowSettings::*>(row.field);
}

}  // namespace platform
