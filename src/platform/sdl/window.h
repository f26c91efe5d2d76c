// window.h — the game's window: the picture in it, fullscreen, the mouse
// pointer, and the message box at a stop.
//
// Usage: the backend opens the SDL window and its renderer (or none: the
// window's surface) and hands both to a Window, which owns them from then on;
// a window opened hidden (a fullscreen start) shows once it has its size.
// Present(tick, paused) shows the machine's picture (dimmed under the pause
// sign while paused; a rewind's kept one when given); Redraw() asks for all of it again at the next present
// (an expose, a new size). ToggleFullscreen() is Alt+Enter, and keeps the
// choice in the settings file. The pointer hides over the picture once it
// rests (PointerMoved, UpdatePointer). NoteText(tick) at every refresh lets
// ShowStopMessage decide whether a stop's text deserves a message box.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/backend.h"
#include "platform/sdl/present.h"

namespace platform::sdl {
using namespace ::host;

class Window {
 public:
  // `windowed`: the window's size as opened, for a fullscreen start to go back to.
  Window(SDL_Window* window, SDL_Renderer* renderer, const LayoutOptions& layout, bool fullscreen, SDL_Rect windowed);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // False when the window was left as it was. `picture`: a kept one to show
  // instead of the machine's (a rewind). `known`: what changed on the
  // machine's page, when the machine shows the newest picture it tells of.
  bool Present(uint64_t tick, bool paused, const Machine* picture = nullptr, const PageChanges* known = nullptr);
  void Redraw() { redraw_ = true; }
  // The window showed (or was exposed) by an event SDL took at `timestamp`
  // (SDL_GetTicks): all of it again, unless the whole picture went out after
  // SDL took the event, when the display had sent it before it had that
  // picture to show (the first picture, after the window was mapped).
  void Exposed(uint32_t timestamp);
  bool RedrawWanted() const { return redraw_; }
  // The renderer lost its device, and the presenter's textures with it.
  void ResetDevice();
  // The refresh rate of the window's display, when it says.
  std::optional<int> DisplayRate() const;
  void ToggleFullscreen();
  bool Fullscreen() const { return fullscreen_; }
  // The picture's aspect and scaling, at once.
  void SetLayout(const LayoutOptions& layout);
  const LayoutOptions& Layout() const { return layout_; }
  // The windowed size, at once when the window is not fullscreen, and for
  // when it leaves fullscreen; and whether a present waits for the display.
  void SetWindowedSize(int width, int height);
  void SetVsync(bool on);
  // The window's menu over the picture; no rows: none.
  void SetMenu(const MenuPicture& menu);
  // A setting the player changed in the window, kept in the settings file for
  // the next run; a file that can't take it is told once, in the notice.
  void KeepSetting(std::string_view key, std::string_view value);
  // A notice line over the picture for a few seconds (the run's, a screenshot's, a setting's).
  void Notice(std::string_view line, double seconds = 3);
  // The split timer in the picture's corner until changed ("" for none).
  void SetCorner(const std::string& line);

  void PointerMoved(double now);
  void ShowPointer() { SDL_ShowCursor(SDL_ENABLE); }
  // The pointer's rest counts from `now` (the end of a pause).
  void RestartPointerIdle(double now) { pointerMoved_ = now; }
  void UpdatePointer(bool paused, double now);

  void NoteText(uint64_t tick);
  // `closed`: the player closed the window.
  void ShowStopMessage(int code, std::string_view message, bool closed);

 private:
  std::unique_ptr<Presenter> MakePresenter() const;
  void CoverDisplay(bool cover);

  SDL_Window* window_;
  SDL_Renderer* renderer_;  // nullptr: the window's surface
  LayoutOptions layout_;
  std::unique_ptr<Presenter> presenter_;
  bool paused_ = false;  // the presenter shows the pause sign
  bool redraw_ = true;   // the window needs its picture again
  bool shownWhole_ = false;
  uint32_t shownWholeAt_ = 0;  // SDL_GetTicks when the last whole picture went out
  bool fullscreen_;
  bool managed_ = true;  // a window manager carries out fullscreen
  SDL_Rect windowed_{};  // the window's place and size before CoverDisplay
  double pointerMoved_ = 0;
  TextCell text_[kTextRows][kTextColumns];
  uint64_t textSince_ = 0;
  std::string notice_;
  std::string corner_;
  MenuPicture menu_;
  uint64_t noticeUntil_ = 0;  // SDL_GetTicks64
};

}  // namespace platform::sdl
