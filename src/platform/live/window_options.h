// window_options.h — how the player wants the window: what the command line says.
//
// Usage: the command line fills the fields it was given and leaves the rest
// empty; the window backend fills the empty ones with its defaults (and, later,
// with the settings saved from the last run). No field here needs SDL.
#pragma once

#include <optional>
#include <string>

struct WindowOptions {
  std::optional<bool> fullscreen;
  std::optional<int> scale;
  std::optional<std::string> aspect;  // "4:3" or "none"
  std::optional<bool> integerScale;
  std::optional<std::string> present;    // "vsync" or "dos-rate"
  std::optional<bool> pauseOnFocusLoss;  // hold the game while another window has the focus
};
