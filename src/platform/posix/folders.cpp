/*
 * Finds the per-user settings file and data folder from the XDG variables, falling back to HOME
 * and then to the current folder; nothing is created here.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/folders.h"

namespace platform {

std::string SettingsPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  // A relative value is ignored: "cfg" with HOME=/home/u gives
  // /home/u/.config/quorvane/quorvane.conf.
  if (xdg && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home && *home ? home : ".") / ".config";
  }
  return (base / "quorvane" / "quorvane.conf").string();
}

std::string SettingsPlace() { return "$XDG_CONFIG_HOME/quorvane/quorvane.conf (~/.config/quorvane/quorvane.conf)"; }

std::filesystem::path DataHome() {
  namespace fs = std::filesystem;
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data && fs::path(data).is_absolute()) return fs::path(data) / "quorvane";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : ".") / ".local" / "share" / "quorvane";
}

}  // namespace platform
