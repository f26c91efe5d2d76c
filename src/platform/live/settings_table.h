// settings_table.h — the player's settings, one row each: the settings file's
// key, the command line's flags, the values it takes, its default and its help.
//
// Usage: the rows drive everything that knows a setting by name: the settings
// file's parser and its one-line rewrite (settings.h), the command line and its
// --help (cli.cpp), the settings the backends receive (ResolveSettings) and the
// page's copy of them (SettingsJson). A new setting is a row in kSettingRows
// (settings_table.cpp), the field it fills below, and its lines in the README
// and the man page (a test holds the docs to the rows).
//
// One rule for every value, in the file and on the command line alike: names
// match in any case, a yes/no setting takes yes/no, on/off, true/false or 1/0,
// and a value that is refused is shown back with Shown(), which escapes the
// bytes a terminal must not get.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/escape.h"
#include "platform/live/controls.h"

namespace platform {
using namespace ::host;

// The settings in effect. A default-made one holds every row's default.
struct WindowSettings {
  WindowSettings();
  bool fullscreen;
  int scale;           // 0: auto
  std::string aspect;  // "4:3" or "none"
  bool integerScale;
  std::string present;  // "vsync" or "dos-rate"
  bool pauseOnFocusLoss;
  bool menuHint;         // "F1: menu" over the picture at the start
  bool splits;           // the split timer in the picture's corner
  std::string language;  // "fi" or "en" (platform/language.h): for a run that names none
  // The pattern rows: KEY = KEY and pad-INPUT = ACTION lines.
  KeyRemap keys;
  PadMapping pad = DefaultPadMapping();
  bool operator==(const WindowSettings&) const = default;
};

// A setting's field says its kind: a bool field is a yes/no setting, a string
// field one of `choices`, an int field a number from `min` to `max` (or the
// word in `choices[0]`, which means 0).
using SettingField = std::variant<bool WindowSettings::*, int WindowSettings::*, std::string WindowSettings::*>;

struct SettingRow {
  std::string_view key{};  // in the settings file
  SettingField field{};
  std::array<std::string_view, 4> choices{};
  int min = 0, max = 0;
  std::string_view defaultValue{};  // as the file spells it
  // A setting with a value takes it after `flag` (--scale N, --scale=N). A
  // yes/no setting has flags without one: `flag` sets yes, `offFlag` no.
  std::string_view flag{};
  std::string_view valueName{};  // N, MODE: the value's name in --help
  std::string_view help{};
  std::string_view offFlag{};
  std::string_view offHelp{};  // empty: --help gives both flags one line
};

std::span<const SettingRow> SettingRows();
const SettingRow* FindSettingRow(std::string_view key);  // any case

// The value in the file's own spelling ("yes", "none", "auto", "3"), or
// nothing when the row does not take it.
std::optional<std::string> SettingValue(const SettingRow& row, std::string_view text);
// What the row takes, for a warning: "yes or no", "4:3 or none", "auto or a number 1..16".
std::string SettingWants(const SettingRow& row);
// Stores a value SettingValue gave; Get gives it back in the file's spelling.
void SetSetting(WindowSettings& s, const SettingRow& row, std::string_view value);
std::string GetSetting(const WindowSettings& s, const SettingRow& row);

}  // namespace platform
