// folders.h — the player's own folders, where the settings, screenshots and
// save states go.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The player's own folders, one implementation per platform (posix/folders.cpp,
// windows/folders.cpp). The settings file: $XDG_CONFIG_HOME/quorvane/quorvane.conf,
// or ~/.config/quorvane/quorvane.conf; %APPDATA%\Quorvane\quorvane.conf on Windows.
std::string SettingsPath();
// Where SettingsPath() is, as --help names it.
std::string SettingsPlace();
// $XDG_DATA_HOME/quorvane, or ~/.local/share/quorvane: where the screenshots and
// the save states go (a relative XDG_DATA_HOME is ignored, as the XDG rule says);
// %APPDATA%\Quorvane on Windows.
std::filesystem::path DataHome();

}  // namespace platform
