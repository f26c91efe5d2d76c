// settings.h — the player's settings that persist between runs.
//
// Usage: a backend takes the settings in effect in one step,
// ResolveSettings(options, ReadSettingsFile(SettingsPath(), &warnings), &warnings):
// the file's, with the command line's on top. When the player changes a setting
// in the window (Alt+Enter), SaveSetting(SettingsPath(), "fullscreen", "yes")
// writes that one setting. The file is a small key = value text that players
// edit by hand; its keys and values are the rows of settings_table.h:
//
//   # Quorvane settings
//   scale = 2       # a row of settings_table.h: its key = a value it takes
//   A = Left        # a key of the keyboard wired to another key (script key names)
//   pad-a = Enter   # a controller input to a key name, "pause" or "none"
//
// A missing or empty file gives the defaults; a UTF-8 byte-order mark before
// the first line is passed over. A line that is unknown or malformed gives a
// warning ("line N: what", with the refused value shown back) and is skipped;
// the other lines still apply. A file that can't be read, or is larger than kMaxSettingsBytes,
// gives the defaults and one warning. SaveSetting changes only the line of the
// setting it writes (the last one, when the key is there twice), keeping its
// comment, or adds the line at the end; every other line, and a byte-order
// mark, stays as written.
//
// The save never loses what the player wrote. It goes through a chain of
// symbolic links to the file at its end (the links stay links), writes a
// temporary file in that file's folder with the file's mode and owner, flushes
// it to the disk, renames it over the file and flushes the folder. It refuses,
// leaving the file as it is and giving the reason, a file it couldn't read
// whole (larger than kMaxSettingsBytes, unreadable, not a regular file), one
// with no write permission for us (no write bit at all counts as read-only
// even for root), and one whose owner it could not give the replacement (not
// root, and the file belongs to another user). The setting then holds for the
// run only. A new file gets 0666 less the umask, in a folder made for it
// unless the path is a link whose target is missing.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folders.h"
#include "platform/live/settings_table.h"
#include "platform/live/window_options.h"
#include "platform/picture/frame.h"

namespace platform {
using namespace ::host;

inline constexpr size_t kMaxSettingsBytes = 64 * 1024;

WindowSettings ParseSettings(std::string_view text, std::vector<std::string>* warnings);
WindowSettings LoadSettings(const std::string& path, std::vector<std::string>* warnings);
// The file's text; empty, with one warning, when it can't be read or is too large.
std::string ReadSettingsFile(const std::string& path, std::vector<std::string>* warnings);
// The settings in effect: `fileText` parsed, then the command line's on top.
WindowSettings ResolveSettings(const WindowOptions& commandLine, std::string_view fileText,
                               std::vector<std::string>* warnings);
// The settings in effect as a backend uses them: typed, and made once at the
// start from the resolved WindowSettings, so that no backend reads a setting's
// text. The page uses what a tab can (not fullscreen, the scale or the pacing).
struct LiveSettings {
  bool fullscreen = false;
  int scale = 0;  // 0: the largest that fits the desktop comfortably
  LayoutOptions layout;
  bool vsync = true;  // present at the display's rate, or else at the DOS rate
  bool pauseOnFocusLoss = true;
  bool menuHint = true;
  bool splits = false;   // the split timer
  uint8_t language = 0;  // the saved one, for a run that names none
  KeyRemap keys;
  PadMapping pad = DefaultPadMapping();
};
LiveSettings TypedSettings(const WindowSettings& s);
// A setting's key in the file, by the field it fills (SettingKey(&WindowSettings::aspect)
// is "aspect"), and the values in the file's spelling, for a setting written back.
std::string_view SettingKey(SettingField field);
std::string_view YesNo(bool on);
std::string_view AspectValue(Aspect aspect);
// The rows' settings as one JSON object, {"fullscreen": false, "scale": "auto", …}:
// yes/no settings as booleans, the others as the file spells them.
std::string SettingsJson(const WindowSettings& s);
// `text` with `key = value` written into it as described above.
std::string WithSetting(std::string_view text, std::string_view key, std::string_view value);
// What became of a setting the player changed in the window.
struct SaveResult {
  bool saved = false;
  std::string reason;   // when not saved, why, naming the file: "/x/quorvane.conf is larger than 64 KiB"
  std::string message;  // the player's line: "<reason>; fullscreen = yes kept for this run only"
};
// Writes `key = value` into the file at `path` as described above.
SaveResult SaveSetting(const std::string& path, std::string_view key, std::string_view value);

}  // namespace platform
