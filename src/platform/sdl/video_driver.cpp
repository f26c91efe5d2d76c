#include "platform/sdl/video_driver.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

namespace platform::sdl {

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Drivers that open no window anyone sees ("evdev" is the dummy driver with
// keyboard input from /dev/input).
bool Invisible(std::string_view name) { return name == "offscreen" || name == "dummy" || name == "evdev"; }

// The Wayland client library finds the compositor through XDG_RUNTIME_DIR
// unless WAYLAND_DISPLAY is a whole path; without either it only prints an
// error of its own, so it isn't asked.
bool WaylandReachable() {
  std::error_code ec;
  return Env("WAYLAND_DISPLAY").rfind('/', 0) == 0 || std::filesystem::is_directory(Env("XDG_RUNTIME_DIR"), ec);
}

// Why a driver didn't open, in the player's terms where SDL only says "x11 not
// available".
std::string Why(std::string_view driver, const std::string& sdlError) {
  std::string name(driver);
  if (driver == "x11") {
    const std::string display = Env("DISPLAY");
    return display.empty() ? "x11: DISPLAY is not set" : "x11: can't open the X display '" + display + "'";
  }
  if (driver == "wayland") {
    if (!WaylandReachable()) return "wayland: neither WAYLAND_DISPLAY nor XDG_RUNTIME_DIR is set";
    const std::string display = Env("WAYLAND_DISPLAY");
    return "wayland: no compositor at '" + (display.empty() ? std::string("wayland-0") : display) + "'";
  }
  return name + ": " + (sdlError.empty() ? "not available" : sdlError);
}

// Opens SDL's video with the driver named (nullptr: as SDL_VIDEODRIVER says).
// A failed SDL_InitSubSystem leaves the error of its own cleanup behind, not
// the driver's: only then a probe asks the driver again, for its reason (a
// probe every time would open the display twice at every start).
bool Open(const char* driver) {
  if (driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  if (SDL_VideoInit(driver) == 0) SDL_VideoQuit();
  return false;
}

}  // namespace

bool OpenVideo(std::string* failure) {
  const std::string requested = Env("SDL_VIDEODRIVER");
  if (!requested.empty()) {
    if (Open(nullptr)) return true;
    *failure = Why(requested.substr(0, requested.find(',')), SDL_GetError());
    return false;
  }
  std::vector<std::string> tried;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (Invisible(name)) continue;
    if (name == "wayland" && !WaylandReachable()) {
      if (tried.empty()) *failure = Why(name, "");
      tried.push_back(name);
      continue;
    }
    if (Open(name.c_str())) return true;
    if (tried.empty()) *failure = Why(name, SDL_GetError());
    tried.push_back(name);
  }
  if (tried.empty()) {
    *failure = "this SDL has no video driver that shows a window";
  } else if (tried.size() > 1) {
    std::string others;
    for (size_t i = 1; i < tried.size(); ++i) others += (i > 1 ? ", " : "") + tried[i];
    *failure += "; also tried " + others;
  }
  return false;
}

std::string VideoFailure(const std::string& what) {
  const char* driver = SDL_GetCurrentVideoDriver();
  return std::string(driver ? driver : "video") + ": " + what + ": " + SDL_GetError();
}

}  // namespace platform::sdl
