#include "platform/sdl/window.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "host/datafile.h"
#include "platform/live/live_core.h"
#include "platform/live/settings.h"
#include "platform/sdl/stop_message.h"
#include "platform/sdl/window_manager.h"
#include "platform/sdl/x11_present.h"

namespace platform::sdl {
using namespace ::host;
namespace {

// The built-in 64x64 icon, RGBA, drawn by the data generator.
constexpr uint8_t kIcon64[] = {
#include "quorvane-64.inc"
};
static_assert(sizeof kIcon64 == 64 * 64 * 4);

void SetIcon(SDL_Window* window) {
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(kIcon64), 64, 64, 32, 64 * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// The mouse pointer hides over the picture once it has been still this long.
constexpr double kPointerIdleSeconds = 2.0;

bool EnvIs(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, value) == 0;
}

}  // namespace

Window::Window(SDL_Window* window, SDL_Renderer* renderer, const LayoutOptions& layout, bool fullscreen,
               SDL_Rect windowed)
    : window_(window),
      renderer_(renderer),
      layout_(layout),
      presenter_(MakePresenter()),
      fullscreen_(fullscreen),
      managed_(FullscreenManaged(window)) {
  SetIcon(window_);
  SDL_ShowCursor(SDL_DISABLE);
  if (!managed_ && fullscreen_) {
    // Opened for fullscreen where nobody carries that out: the window covers
    // the display itself, as Alt+Enter does here.
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(window_, 0);
    CoverDisplay(true);
    windowed_ = windowed;
  }
  // A fullscreen start opens hidden, to show only once it covers the display.
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) SDL_ShowWindow(window_);
  // The display's answers to the window's showing (the map's exposure) are
  // taken now, before the first picture: that picture answers them, and they
  // need not draw it all a second time (Exposed).
  SDL_PumpEvents();
}

Window::~Window() {
  presenter_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

// With no renderer the CPU draws; on X11 through shared memory of our own
// where the server allows, else (and off X11) through SDL's window surface.
// Why an X11 window takes SDL's path is said once, on stderr.
std::unique_ptr<Presenter> Window::MakePresenter() const {
  if (renderer_) return MakeTexturePresenter(renderer_, layout_);
  std::string why;
  if (std::unique_ptr<Presenter> x11 = MakeX11Presenter(window_, layout_, why)) return x11;
  if (!why.empty()) std::fprintf(stderr, "quorvane: %s\n", why.c_str());
  return MakeSurfacePresenter(window_, layout_);
}

bool Window::Present(uint64_t tick, bool paused, const Machine* picture, const PageChanges* known) {
  if (paused != paused_) {
    paused_ = paused;
    presenter_->SetPaused(paused);
    redraw_ = true;
  }
  // Nothing to show in a minimized window, and a present there may wait long
  // for a display frame that never comes.
  if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) return false;
  if (!notice_.empty() && SDL_GetTicks64() >= noticeUntil_) {
    notice_.clear();
    presenter_->SetOverlay(notice_);
  }
  const uint32_t began = SDL_GetTicks();
  const bool presented = picture ? presenter_->Present(*picture, LiveCore::CursorOn(tick), redraw_)
                                 : presenter_->Present(GetMachine(), LiveCore::CursorOn(tick), redraw_, known);
  redraw_ = false;
  if (presented && presenter_->ShowedWhole()) shownWhole_ = true, shownWholeAt_ = began;
  return presented;
}

void Window::Exposed(uint32_t timestamp) {
  // Strictly before, in SDL's milliseconds: an event taken in the same one may have come after.
  if (!shownWhole_ || static_cast<int32_t>(timestamp - shownWholeAt_) >= 0) redraw_ = true;
}

void Window::Notice(std::string_view line, double seconds) {
  notice_ = std::string(line);
  noticeUntil_ = SDL_GetTicks64() + static_cast<uint64_t>(seconds * 1000);
  presenter_->SetOverlay(notice_);
}

void Window::SetCorner(const std::string& line) {
  if (line == corner_) return;
  corner_ = line;
  presenter_->SetCorner(corner_);
}

void Window::SetMenu(const MenuPicture& menu) {
  if (menu == menu_) return;
  menu_ = menu;
  presenter_->SetMenu(menu_);
  redraw_ = true;
}

void Window::SetLayout(const LayoutOptions& layout) {
  if (layout == layout_) return;
  layout_ = layout;
  ResetDevice();
}

void Window::SetWindowedSize(int width, int height) {
  windowed_.w = width, windowed_.h = height;
  // Covering the display ourselves, the size waits for the way back; SDL's
  // own fullscreen keeps it for its way back.
  if (fullscreen_ && !managed_) return;
  SDL_SetWindowSize(window_, width, height);
  redraw_ = true;
}

void Window::SetVsync(bool on) {
  if (renderer_) SDL_RenderSetVSync(renderer_, on ? 1 : 0);
}

void Window::ResetDevice() {
  presenter_ = MakePresenter();
  presenter_->SetPaused(paused_);
  presenter_->SetOverlay(notice_);
  presenter_->SetCorner(corner_);
  presenter_->SetMenu(menu_);
  redraw_ = true;
}

std::optional<int> Window::DisplayRate() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return std::nullopt;
  return mode.refresh_rate;
}

void Window::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  if (managed_)
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  else
    CoverDisplay(fullscreen_);
  redraw_ = true;
  KeepSetting(SettingKey(&WindowSettings::fullscreen), YesNo(fullscreen_));
}

void Window::KeepSetting(std::string_view key, std::string_view value) {
  const SaveResult saved = SaveSetting(SettingsPath(), key, value);
  static std::string told;  // a file's fault is told once, not at every Alt+Enter
  if (!saved.saved && saved.reason != told) {
    std::fprintf(stderr, "quorvane: %s\n", saved.message.c_str());
    Notice("Setting not saved: " + saved.reason);
  }
  if (!saved.saved) told = saved.reason;
}

// Fullscreen without a window manager. SDL would ask one and wait a tenth
// of a second for an answer that never comes, at every toggle; the window
// is made borderless and as large as its display instead, and given back
// its place and size after.
void Window::CoverDisplay(bool cover) {
  if (cover) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &bounds) != 0) return;
    // A fullscreen start's window covers the display already.
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_BORDERLESS) && windowed_.x == bounds.x && windowed_.y == bounds.y &&
        windowed_.w == bounds.w && windowed_.h == bounds.h)
      return;
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
  } else if (windowed_.w > 0) {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
}

void Window::PointerMoved(double now) {
  pointerMoved_ = now;
  SDL_ShowCursor(SDL_ENABLE);
}

// The pointer shows while it moves and hides again when it rests over the
// game; while paused it stays, for the player's other windows.
void Window::UpdatePointer(bool paused, double now) {
  if (!paused && now - pointerMoved_ >= kPointerIdleSeconds) SDL_ShowCursor(SDL_DISABLE);
}

// Remembers when the text screen last changed, for the stop's message box.
void Window::NoteText(uint64_t tick) {
  const Machine& m = GetMachine();
  if (m.mode == 3 && std::memcmp(text_, m.text, sizeof text_) != 0) {
    std::memcpy(text_, m.text, sizeof text_);
    textSince_ = tick;
  }
}

void Window::ShowStopMessage(int code, std::string_view message, bool closed) {
  // Only for a desktop launch: a terminal has the text already, and tests
  // must never wait for a click.
  if (isatty(STDOUT_FILENO) || EnvIs("CI", "true") || EnvIs("SDL_VIDEODRIVER", "dummy")) return;
  if (!StopMessageWanted({code, message, GetMachine().mode, Tick() - textSince_, closed})) return;
  SDL_ShowCursor(SDL_ENABLE);
  std::error_code ec;
  std::filesystem::path folder = PathFromUtf8(DataFile("QUORVA.INI")).parent_path();
  if (std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec); !ec)
    folder = full;
  const std::string text = StopMessageText(code, message, Utf8Text(folder));
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Quorvane", text.c_str(), window_);
}

}  // namespace platform::sdl
