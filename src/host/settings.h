// settings.h — the window settings that persist between runs.
//
// Usage: WindowSettings s = LoadSettings(SettingsPath(), &warning); apply the
// command line on top; SaveSettings(SettingsPath(), s) only when the player changes
// a setting in the window (Alt+Enter). The file is a small key = value text:
//
//   # Quorvane window settings
//   fullscreen = no        # yes or no
//   scale = auto           # initial window size: N x 320x240, or auto (fits the desktop)
//   aspect = 4:3           # 4:3 or none
//   integer-scale = no     # yes or no
//   present = vsync        # vsync or dos-rate
//
// A file that is missing gives the defaults; a corrupt or unreadable one gives the
// defaults and a one-line warning for stderr, never an error.
#pragma once

#include <string>

namespace host {

struct WindowSettings {
  bool fullscreen = false;
  int scale = 0;  // 0: auto
  std::string aspect = "4:3";
  bool integerScale = false;
  std::string present = "vsync";
  bool operator==(const WindowSettings&) const = default;
};

// $XDG_CONFIG_HOME/quorvane/quorvane.conf, or ~/.config/quorvane/quorvane.conf.
std::string SettingsPath();
WindowSettings ParseSettings(const std::string& text, std::string* warning);
std::string FormatSettings(const WindowSettings& settings);
WindowSettings LoadSettings(const std::string& path, std::string* warning);
// Written atomically: a temporary file beside it, then a rename. False on failure.
bool SaveSettings(const std::string& path, const WindowSettings& settings);

}  // namespace host
