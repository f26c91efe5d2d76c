// settings.h — the player's settings that persist between runs.
//
// Usage: WindowSettings s = LoadSettings(SettingsPath(), &warnings); apply the
// command line on top. When the player changes a setting in the window
// (Alt+Enter), SaveSetting(SettingsPath(), "fullscreen", "yes") writes that one
// setting. The file is a small key = value text that players edit by hand:
//
//   # Quorvane settings
//   fullscreen = no            # yes or no
//   scale = auto               # initial window size: N x 320x240, or auto (fits the desktop)
//   aspect = 4:3               # 4:3 or none
//   integer-scale = no         # yes or no
//   present = vsync            # vsync or dos-rate
//   pause-on-focus-loss = yes  # yes or no: hold the game while another window has the focus
//   language = fi              # the menus' language: fi (the original) or en
//   A = Left                   # a key of the keyboard wired to another key (script key names)
//   pad-a = Enter              # a controller input to a key name, "pause" or "none"
//
// A missing or empty file gives the defaults. A line that is unknown or
// malformed gives a warning ("line N: what") and is skipped; the other lines
// still apply. A file that can't be read, or is larger than kMaxSettingsBytes,
// gives the defaults and one warning. SaveSetting changes only the line of the
// setting it writes (the last one, when the key is there twice), keeping its
// comment, or adds the line at the end; every other line stays as written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/live/controls.h"

namespace host {

inline constexpr size_t kMaxSettingsBytes = 64 * 1024;

struct WindowSettings {
  bool fullscreen = false;
  int scale = 0;  // 0: auto
  std::string aspect = "4:3";
  bool integerScale = false;
  std::string present = "vsync";
  bool pauseOnFocusLoss = true;
  uint8_t language = 0;  // platform/language.h
  KeyRemap keys;
  PadMapping pad = DefaultPadMapping();
  bool operator==(const WindowSettings&) const = default;
};

// $XDG_CONFIG_HOME/quorvane/quorvane.conf, or ~/.config/quorvane/quorvane.conf.
std::string SettingsPath();
WindowSettings ParseSettings(std::string_view text, std::vector<std::string>* warnings);
WindowSettings LoadSettings(const std::string& path, std::vector<std::string>* warnings);
// `text` with `key = value` written into it as described above.
std::string WithSetting(std::string_view text, std::string_view key, std::string_view value);
// Rewrites the file atomically (a temporary file beside it, then a rename).
// False when it can't be written; the file is left as it was.
bool SaveSetting(const std::string& path, std::string_view key, std::string_view value);

}  // namespace host
