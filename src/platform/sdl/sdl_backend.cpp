// The window backend: SDL's events to the window, the keyboard, the controllers
// and the live core, and the window's opening.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/language.h"
#include "platform/live/controls.h"
#include "platform/live/live_core.h"
#include "platform/live/menu.h"
#include "platform/live/settings.h"
#include "platform/live/settings_table.h"
#include "platform/sdl/controllers.h"
#include "platform/sdl/event_wait.h"
#include "platform/sdl/hall_rows.h"
#include "platform/sdl/hall_watch.h"
#include "platform/sdl/key_input.h"
#include "platform/sdl/present.h"
#include "platform/sdl/screenshots.h"
#include "platform/sdl/session_video.h"
#include "platform/sdl/video_driver.h"
#include "platform/sdl/window.h"
#include "platform/sdl/window_manager.h"
#include "platform/sdl/x11_present.h"
#include "platform/session/records.h"
#include "platform/session/slot_picture.h"

namespace platform {
using namespace ::host;
namespace {

using sdl::Seconds;

// The window as it opens. The command line's choices win; what it leaves open
// comes from the settings file, and what that leaves open from the defaults.
LiveSettings SettingsFrom(const WindowOptions& o) {
  std::vector<std::string> warnings;
  const std::string path = SettingsPath();
  const WindowSettings s = ResolveSettings(o, ReadSettingsFile(path, &warnings), &warnings);
  for (const std::string& w : warnings) std::fprintf(stderr, "quorvane: %s: %s, ignored\n", path.c_str(), w.c_str());
  return TypedSettings(s);
}

// While paused, the window waits for its events and shows the picture again
// at most this often (and whenever the window asks for it). Only where it has
// nothing to wait on, or while a controller is open (SDL reads a pad only
// when asked), it looks at its events at the shorter interval.
constexpr double kPausedPollSeconds = 0.02;
constexpr double kPausedPresentSeconds = 0.1;
// In play the window takes what the display sent at each refresh without
// asking SDL to look: the wait has put it into the queue already. SDL is
// asked anyway while a controller is open, for a while after the display
// last sent something (an input method answers on a connection of its own),
// and now and then (a controller plugged in, the screen saver kept away).
constexpr double kPumpAfterActivitySeconds = 0.5;
constexpr double kPumpEverySeconds = 1.0;
// While a restore replays flat out, the window looks at its events this often
// (Esc, a close), and once the replay has taken a while it shows how far it
// has got, over the replay's picture.
constexpr double kReplayLookSeconds = 0.02;
constexpr double kReplayProgressAfterSeconds = 0.25;
constexpr double kReplayShowSeconds = 0.2;

// From the first window until SDL is shut down again: the span in which Xlib
// may end the process because the display went away.
std::atomic<bool> displayOpen = false;

// The window's scales (below): the largest that fits comfortably, and the one
// asked for or the largest that fits, said on stderr unless `tell` is false.
int DefaultScale(int baseWidth, int baseHeight);
int FittingScale(int asked, int baseWidth, int baseHeight, bool tell = true);

// The wiring of the window's parts: SDL's events go to the window, the
// keyboard, the controllers and the live core; the core says when to present,
// sleep and hold.
class SdlBackend final : public Backend {
 public:
  // `windowed`: the window's size as opened, for a fullscreen start to go back to.
  // Without a renderer, the picture goes straight into the window's surface.
  // `language`: the run's, for the menu's hint.
  SdlBackend(const LiveSettings& settings, SDL_Window* window, SDL_Renderer* renderer, SDL_Rect windowed,
             uint8_t language)
      : core_(
            {settings.pauseOnFocusLoss, settings.vsync ? FramePacing::DisplayClock : FramePacing::DosRate,
             kPausedPollSeconds, kPausedPresentSeconds, !Watching(), Watching()},
            [](KeyCode key, bool down, int character, bool repeat) { DeliverKey(key, down, character, repeat); },
            Seconds),
        window_(std::make_unique<sdl::Window>(window, renderer, settings.layout, settings.fullscreen, windowed)),
        keys_(core_, settings.keys, [this](KeyAction action) { OnAction(action); }),
        controllers_(std::make_unique<sdl::Controllers>(core_)),
        wait_(std::make_unique<sdl::EventWait>(window)) {
    core_.SetPadMapping(settings.pad);
    core_.OnRewind(RewindTo, TimelineLine, CanRewindInto);
    UpdateDisplayRate();
    core_.OnPauseChange([this](uint8_t) {
      if (core_.Paused())
        window_->ShowPointer();
      else
        window_->RestartPointerIdle(Seconds());
    });
    core_.OnMenu([this](const MenuRequest& request) { OnMenu(request); });
    core_.GetMenu().SetSlots(MenuSlots);
    // The Keys screen's changes: the reader delivers the new wiring from the next key on.
    core_.GetMenu().Keys().SetBindings({settings.keys, settings.pad});
    core_.OnKeysChanged([this](const KeyBindings& bindings, const std::vector<SettingLine>& lines) {
      keys_.SetRemap(bindings.keys);
      for (const auto& [key, value] : lines) window_->KeepSetting(key, value);
    });
    core_.GetMenu().SetHall(sdl::HallOfFameRows);
    pauseOnFocusLoss_ = settings.pauseOnFocusLoss;
    menuHint_ = settings.menuHint;
    splits_ = settings.splits;
    scale_ = settings.scale;
    dosRate_ = !settings.vsync;
    languageSetting_ = settings.language;
    // As long as any notice: gone before play has begun.
    if (Watching())
      window_->Notice(WatchHint(language), 4);
    else if (menuHint_)
      window_->Notice(MenuHint(language));
    SDL_StartTextInput();
  }

  ~SdlBackend() override {
    SDL_StopTextInput();
    wait_.reset();
    controllers_.reset();
    window_.reset();
    SDL_Quit();
    displayOpen = false;
  }

  bool Live() const override { return true; }

  void Poll() override {
    const double now = Seconds();
    const bool look = !wait_->Waits() || controllers_->Any() ||
                      now - wait_->LastActivity() < kPumpAfterActivitySeconds || now - pumped_ >= kPumpEverySeconds;
    if (look) pumped_ = now;
    TakeEvents(look);
    keys_.EndOfEvents();
    core_.EndOfEvents();
    if (video_.Running()) PollVideo();
    if (watch_.Running()) PollWatch();
  }

  void Refresh(uint64_t tick) override {
    window_->NoteText(tick);
    ShowSplitTimer();
    RefreshHooks hooks{*this, tick};
    core_.Refresh(tick, hooks);
  }

  void Replaying(std::string_view progress, uint64_t, uint64_t) override {
    const double now = Seconds();
    if (!core_.InReplay()) {
      core_.Replaying();
      replayStarted_ = replayLooked_ = now;
      replayShown_ = -1e300;
    }
    if (now - replayLooked_ < kReplayLookSeconds) return;
    replayLooked_ = now;
    TakeEvents(true);
    keys_.EndOfEvents();
    core_.EndOfEvents();
    if (now - replayStarted_ < kReplayProgressAfterSeconds || now - replayShown_ < kReplayShowSeconds) return;
    replayShown_ = now;
    window_->Notice(progress);
    window_->Redraw();
    window_->Present(Tick(), false);
  }

  void Restored(const std::set<KeyCode>& down) override { core_.Restored(down); }

  void Notice(std::string_view line) override {
    window_->Notice(line);
    window_->Redraw();
  }

  void Shutdown(int code, std::string_view message) override {
    window_->NoteText(Tick());
    // The last picture stays in the window, behind the message box if one comes.
    window_->Redraw();
    window_->Present(Tick(), false);
    window_->ShowStopMessage(code, message, closed_);
  }

 private:
  // The window's side of a refresh (LiveCore::Refresh).
  struct RefreshHooks {
    SdlBackend& backend;
    uint64_t tick;
    bool Present(bool paused) {
      backend.window_->UpdatePointer(paused, Seconds());
      // The core kept this refresh's picture before it asked: what changed
      // on the page is known already.
      return backend.window_->Present(tick, paused, nullptr, &backend.core_.Frames());
    }
    void Sleep(double until) { backend.wait_->Until(until, sdl::EventWait::Mode::Deadline); }
    void Wait(double seconds) {
      // A rewind shows its next picture at the deadline, whatever comes.
      // A video being made is looked at too, for its notice when it is done.
      const bool looks = !backend.wait_->Waits() || backend.controllers_->Any() || backend.core_.Rewinding() ||
                         backend.video_.Running() || backend.watch_.Running();
      const double until = looks ? Seconds() + seconds : std::numeric_limits<double>::infinity();
      backend.wait_->Until(until, sdl::EventWait::Mode::FirstEvent, seconds);
      backend.TakeEvents(true);
      if (backend.video_.Running()) backend.PollVideo();
      if (backend.watch_.Running()) backend.PollWatch();
      const bool paused = backend.core_.Paused();
      backend.window_->UpdatePointer(paused, Seconds());
      if (paused && !backend.core_.Rewinding() && backend.window_->RedrawWanted()) backend.window_->Present(tick, true);
    }
    bool Stopping() const { return backend.closed_ || QuitRequested() || RestartPending(); }
    void ShowFrame(const Machine& picture, uint64_t shownTick, double secondsBack) {
      char line[96];
      std::snprintf(line, sizeof line, "Rewind: %.1f s back", secondsBack);
      // The menu's rewind has no key held: the notice says how it ends.
      if (backend.core_.RewindLatched())
        std::snprintf(line, sizeof line, "Rewind: %.1f s back. %s", secondsBack, RewindHint(MenuLanguage()));
      backend.window_->Notice(line);
      backend.window_->Present(shownTick, false, &picture);
    }
  };

  // The hall's watch, when its window has closed: the notice says how.
  void PollWatch() {
    if (const std::string done = watch_.Poll(); !done.empty()) {
      window_->Notice(done, 4);
      window_->Redraw();
    }
  }

  // The split timer as the game stands; the window's corner changes only when its text would.
  void ShowSplitTimer() {
    const SplitClock now = splits_ ? CurrentSplit() : SplitClock{};
    if (now == splitShown_) return;
    splitShown_ = now;
    window_->SetCorner(SplitTimerText(now));
  }

  // The menu's video, when its run has ended: the notice says how.
  void PollVideo() {
    if (const std::string done = video_.Poll(); !done.empty()) {
      window_->Notice(done, 6);
      window_->Redraw();
    }
  }

  // `look`: SDL looks for new events first; else only its queue is taken.
  void TakeEvents(bool look) {
    if (look) SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) HandleEvent(e);
  }

  void OnAction(KeyAction action) {
    if (action == KeyAction::ToggleFullscreen) {
      window_->ToggleFullscreen();
      if (core_.MenuOpen()) {  // the menu's settings row shows it at once
        MenuSettings shown = core_.GetMenu().Settings();
        shown.fullscreen = window_->Fullscreen();
        core_.GetMenu().SetSettings(shown);
        window_->SetMenu(core_.GetMenu().Picture());
      }
    }
    if (action == KeyAction::Screenshot) window_->Notice(sdl::TakeScreenshot());
    if (action == KeyAction::SaveState) QuickSave();
    if (action == KeyAction::LoadState) QuickLoad();
    if (action == KeyAction::CancelLoad) CancelLoad();
    if (action == KeyAction::LeaveWatch) RequestQuit(Ending::Window);
  }

  // The menu moved, opened, closed or asks for something.
  void OnMenu(const MenuRequest& r) {
    Menu& menu = core_.GetMenu();
    if (r.kind == MenuRequest::Opened) {
      menu.SetLanguage(MenuLanguage());
      menu.SetCanUndo(CanUndoLoad());
      menu.SetRewindReach(core_.RewindReach());
      menu.SetSettings({.fullscreen = window_->Fullscreen(),
                        .squarePixels = window_->Layout().aspect == Aspect::Square,
                        .integerScale = window_->Layout().integerScale,
                        .pauseOnFocusLoss = pauseOnFocusLoss_,
                        .menuHint = menuHint_,
                        .splits = splits_,
                        .scale = scale_,
                        .maxScale = FittingScale(16, 320, 240, false),
                        .dosRate = dosRate_,
                        .language = languageSetting_,
                        .keepsGames = KeepsRecords()});
    }
    window_->SetMenu(menu.IsOpen() ? menu.Picture() : MenuPicture{});
    switch (r.kind) {
      case MenuRequest::SaveState: QuickSave(); break;
      case MenuRequest::LoadSlot: LoadStateSlot(SavedSlot{r.slot.number, r.slot.file}); break;
      case MenuRequest::UndoLoad: UndoLoad(); break;
      case MenuRequest::Rewind: core_.StartRewind(); break;
      case MenuRequest::DeleteSlot: {
        const std::string why = DeleteSlot(r.slot.file);
        const std::string name = "state " + std::to_string(r.slot.number);
        if (!why.empty())
          std::fprintf(stderr, "quorvane: can't delete %s: %s\n", PathText(r.slot.file).c_str(), why.c_str());
        window_->Notice(!why.empty() ? "Can't delete " + name + ": " + why : "Deleted " + name);
        break;
      }
      case MenuRequest::DeleteRecord: {
        const std::string why = DeleteRecord(r.slot.file);
        if (!why.empty())
          std::fprintf(stderr, "quorvane: can't delete %s: %s\n", PathText(r.slot.file).c_str(), why.c_str());
        window_->Notice(why.empty() ? "Deleted from the hall of fame" : "Can't delete it: " + why);
        break;
      }
      case MenuRequest::WatchRecord: window_->Notice(watch_.Start(r.slot.file), 4); break;
      case MenuRequest::ExportRecord: window_->Notice(sdl::ExportRecordFile(r.slot.file, nullptr), 6); break;
      case MenuRequest::Screenshot: {
        // The menu names the whole path: a player who found the menu may not know the folder.
        std::filesystem::path file;
        const std::string notice = sdl::TakeScreenshot(&file);
        window_->Notice(file.empty() ? notice : "Screenshot saved as " + Escaped(PathText(file)));
        break;
      }
      case MenuRequest::Video: window_->Notice(video_.Start(CurrentState()), 6); break;
      case MenuRequest::Setting: ApplySetting(r.key, r.value); break;
      case MenuRequest::Quit:
        closed_ = true;
        RequestQuit();
        break;
      default: break;
    }
  }

  // A setting the menu changed: in effect at once, and kept as Alt+Enter keeps fullscreen.
  void ApplySetting(const std::string& key, const std::string& value) {
    const SettingRow* row = FindSettingRow(key);
    if (!row) return;
    WindowSettings changed;
    SetSetting(changed, *row, value);
    const LiveSettings s = TypedSettings(changed);
    const auto is = [row](SettingField field) { return row->field == field; };
    if (is(&WindowSettings::fullscreen)) {
      if (s.fullscreen != window_->Fullscreen()) window_->ToggleFullscreen();
      return;
    }
    LayoutOptions layout = window_->Layout();
    if (is(&WindowSettings::aspect)) layout.aspect = s.layout.aspect;
    if (is(&WindowSettings::integerScale)) layout.integerScale = s.layout.integerScale;
    window_->SetLayout(layout);
    if (is(&WindowSettings::pauseOnFocusLoss)) {
      pauseOnFocusLoss_ = s.pauseOnFocusLoss;
      core_.SetPauseOnFocusLoss(s.pauseOnFocusLoss);
    }
    if (is(&WindowSettings::menuHint)) menuHint_ = s.menuHint;
    if (is(&WindowSettings::splits)) {
      splits_ = s.splits;
      ShowSplitTimer();
    }
    if (is(&WindowSettings::scale)) {
      // Auto is the size a start with it opens at.
      scale_ = s.scale;
      const int baseHeight = window_->Layout().aspect == Aspect::FourThree ? 240 : 200;
      const int n = scale_ > 0 ? scale_ : DefaultScale(320, baseHeight);
      window_->SetWindowedSize(320 * n, baseHeight * n);
    }
    if (is(&WindowSettings::present)) {
      dosRate_ = !s.vsync;
      core_.SetPacing(dosRate_ ? FramePacing::DosRate : FramePacing::DisplayClock);
      window_->SetVsync(!dosRate_);
    }
    window_->KeepSetting(key, value);
    // The run's language is part of its timeline (a state, a recording keep
    // it): a change is the next start's, and this run stays the one it was.
    if (is(&WindowSettings::language)) {
      languageSetting_ = s.language;
      window_->Notice(languageSetting_ == 1 ? "Language: English from the next start"
                                            : "Kieli: suomi seuraavasta k\x84ynnistyksest\x84");
    }
  }

  // The saved slots for the menu, each with its time and whether it would load.
  static std::vector<MenuSlot> MenuSlots() {
    std::vector<MenuSlot> slots;
    for (CheckedSlot& c : CheckedStateSlots()) {
      char saved[32] = "";
      std::error_code error;
      const std::filesystem::file_time_type written = std::filesystem::last_write_time(c.slot.file, error);
      if (!error) {
        const std::tm local = LocalTime(std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written)));
        std::strftime(saved, sizeof saved, "%Y-%m-%d %H:%M", &local);
      }
      SlotPicture kept = ReadSlotPicture(SlotPictureFile(PathText(c.slot.file)));
      slots.push_back(
          MenuSlot{c.slot.number, c.slot.file, saved, std::move(c.refused), kept.holds, std::move(kept.picture)});
    }
    return slots;
  }

  void UpdateDisplayRate() {
    if (const std::optional<int> rate = window_->DisplayRate()) core_.SetDisplayRate(*rate);
  }

  void HandleEvent(const SDL_Event& e) {
    if (sdl::Controllers::Takes(e.type)) {
      // A key still waiting for its text goes first: it came before.
      if (e.type == SDL_CONTROLLERBUTTONDOWN) keys_.EndOfEvents();
      controllers_->OnEvent(e);
      return;
    }
    switch (e.type) {
      case SDL_QUIT:
        closed_ = true;
        RequestQuit(Ending::Window);
        break;
      case SDL_KEYDOWN: keys_.OnKeyDown(e.key); break;
      case SDL_KEYUP: keys_.OnKeyUp(e.key); break;
      case SDL_TEXTINPUT: keys_.OnText(e.text.text); break;
      case SDL_MOUSEMOTION: window_->PointerMoved(Seconds()); break;
      case SDL_WINDOWEVENT: OnWindowEvent(e.window); break;
      case SDL_RENDER_TARGETS_RESET: window_->Redraw(); break;
      case SDL_RENDER_DEVICE_RESET: window_->ResetDevice(); break;  // its textures went with the device
      default: break;
    }
  }

  void OnWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
      case SDL_WINDOWEVENT_MOVED:
      case SDL_WINDOWEVENT_DISPLAY_CHANGED: UpdateDisplayRate(); break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        keys_.EndOfEvents();
        core_.SetFocus(false);
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: core_.SetFocus(true); break;
      case SDL_WINDOWEVENT_MINIMIZED:
        keys_.EndOfEvents();
        core_.SetMinimized(true);
        break;
      case SDL_WINDOWEVENT_SHOWN:
        core_.SetMinimized(false);
        window_->Exposed(e.timestamp);
        break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
        core_.SetMinimized(false);
        window_->Redraw();
        break;
      case SDL_WINDOWEVENT_EXPOSED: window_->Exposed(e.timestamp); break;
      case SDL_WINDOWEVENT_SIZE_CHANGED: window_->Redraw(); break;
      default: break;
    }
  }

  LiveCore core_;
  std::unique_ptr<sdl::Window> window_;
  sdl::KeyInput keys_;
  std::unique_ptr<sdl::Controllers> controllers_;
  std::unique_ptr<sdl::EventWait> wait_;
  sdl::SessionVideo video_;                         // the menu's video of the session, while it is made
  sdl::RecordWatch watch_;                          // the hall's Watch, while its window is open
  bool pauseOnFocusLoss_ = true, menuHint_ = true;  // the settings in effect the window has no other copy of
  bool splits_ = false;
  SplitClock splitShown_;                                          // the split timer as last handed to the window
  int scale_ = 0;                                                  // the window's scale setting: 0 auto
  bool dosRate_ = false;                                           // present = dos-rate
  uint8_t languageSetting_ = 0;                                    // the settings file's language: the next start's
  double pumped_ = 0;                                              // when SDL last looked for events at a refresh
  double replayStarted_ = 0, replayLooked_ = 0, replayShown_ = 0;  // the restore replaying (Replaying)
  bool closed_ = false;                                            // the player closed the window
};

// Xlib's answer to a lost display connection (the server gone, the window
// killed) is exit(1). Unwinding from there would tear the window down through
// the dead connection, which can spin forever; the run ends here instead,
// before any destructor, with its logs flushed.
extern "C" void EndWithoutDisplay() {
  // The window may be up before the machine starts (a slow start-up), and a
  // window killed then is a lost display too.
  if (!displayOpen) return;
  std::fputs("quorvane: lost the connection to the display\n", stderr);
  AbandonRun(kDisplayLostStatus);
}

TimeOfDay LocalTimeOfDay() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const std::tm local = LocalTime(seconds);
  const auto hundredths =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
  return TimeOfDay{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                   static_cast<uint8_t>(std::min(local.tm_sec, 59)), static_cast<uint8_t>(hundredths)};
}

// The largest whole multiple of the base size that takes at most three
// quarters of the desktop.
int DefaultScale(int baseWidth, int baseHeight) {
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &usable);
  int scale = 1;
  while (baseWidth * (scale + 1) * 4 <= usable.w * 3 && baseHeight * (scale + 1) * 4 <= usable.h * 3) ++scale;
  return scale;
}

// The scale asked for, or the largest whole multiple that fits the desktop's
// usable area when it doesn't (a window larger than the screen would have its
// title bar, and so its move and close, out of reach), with a line saying so.
int FittingScale(int asked, int baseWidth, int baseHeight, bool tell) {
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return asked;
  int fits = 1;
  while (fits < asked && baseWidth * (fits + 1) <= usable.w && baseHeight * (fits + 1) <= usable.h) ++fits;
  if (fits < asked && tell)
    std::fprintf(stderr, "quorvane: scale %d (%dx%d) is larger than the screen's %dx%d; the window opens at scale %d\n",
                 asked, baseWidth * asked, baseHeight * asked, usable.w, usable.h, fits);
  return fits;
}

// SDL's own software renderer: it draws into the window's surface anyway.
bool SoftwareRenderer(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(renderer, &info) == 0 &&
         ((info.flags & SDL_RENDERER_SOFTWARE) || std::strcmp(info.name, "software") == 0);
}

// OpenGL drawn by the CPU (Mesa's llvmpipe in a virtual machine or under Xvfb)
// costs several times what SDL's own software renderer does for this picture.
bool SoftwareOpenGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = SDL_GL_GetCurrentContext() && getString ? getString(0x1F01) : nullptr;  // GL_RENDERER
  if (!name) return false;
  const std::string_view n(reinterpret_cast<const char*>(name));
  return n.find("llvmpipe") != n.npos || n.find("softpipe") != n.npos || n.find("Software") != n.npos;
}

// A renderer with a GPU behind it, or nullptr: then the CPU draws the picture
// into the window's own surface, which costs less than any renderer drawn by
// the CPU. Without a GPU render node no renderer is made at all, so no GL
// driver is loaded to find that out (sdl::ChooseDrawing). A renderer the player
// asked for by name stays, even drawn by the CPU, and so does any renderer
// when the window has no surface of its own.
SDL_Renderer* CreateRenderer(SDL_Window* window, bool vsync) {
  // The window's surface in its own shared-memory framebuffer (SDL's software
  // renderer draws there too): one that SDL backs with a renderer of its own
  // would be GL drawn by the CPU again.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const Uint32 flags = SDL_RENDERER_TARGETTEXTURE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  const sdl::Drawing drawing = sdl::ChooseDrawing(sdl::HasRenderNode(), SDL_GetHint(SDL_HINT_RENDER_DRIVER));
  SDL_Renderer* renderer = drawing == sdl::Drawing::Surface ? nullptr : SDL_CreateRenderer(window, -1, flags);
  if (renderer && drawing == sdl::Drawing::Gpu && (SoftwareRenderer(renderer) || SoftwareOpenGl(renderer))) {
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
  }
  if (!renderer && !sdl::X11PathLikely(window) && !SDL_GetWindowSurface(window))
    renderer = SDL_CreateRenderer(window, -1, flags);
  return renderer;
}

// The reason goes to stderr; main() follows it with the advice to go headless.
std::unique_ptr<Backend> NoWindow(const std::string& reason) {
  displayOpen = false;
  std::fprintf(stderr, "quorvane: can't open a window: %s\n", reason.c_str());
  return nullptr;
}

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend(const WindowOptions& options, Config& config) {
  const LiveSettings settings = SettingsFrom(options);
  PrepareDesktop();
  // main() has its own SIGINT and SIGTERM handlers, which end the program in order.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Alt+Tab out of desktop fullscreen should leave the picture where it is.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  std::string failure;
  if (!sdl::OpenVideo(&failure)) {
    SDL_Quit();
    return NoWindow(failure);
  }
  static const bool hooked = [] {
    std::atexit(EndWithoutDisplay);
    KeepChildrenWithUs();
    return true;
  }();
  (void)hooked;
  displayOpen = true;
  // Without controller support the keyboard still plays.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

  const int baseWidth = 320, baseHeight = settings.layout.aspect == sdl::Aspect::FourThree ? 240 : 200;
  const int scale =
      settings.scale > 0 ? FittingScale(settings.scale, baseWidth, baseHeight) : DefaultScale(baseWidth, baseHeight);
  // A fullscreen start opens hidden and asks for fullscreen only where a
  // window manager carries it out; elsewhere the window covers the display
  // itself (sdl::Window). Asked for in SDL_CreateWindow, SDL would wait there
  // for an answer that never comes without one. The window is made covering
  // the display already, borderless, so that it has its one size from the
  // start: moved and resized after, it would take a surface and a whole
  // picture at each size the display reports on the way. Where a window
  // manager takes over, the window gets its border and windowed size back
  // first, for when fullscreen is left.
  const SDL_Rect windowed{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, baseWidth * scale, baseHeight * scale};
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  SDL_Rect at = windowed;
  if (settings.fullscreen) {
    flags |= SDL_WINDOW_HIDDEN;
    if (SDL_Rect bounds{}; SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
      flags |= SDL_WINDOW_BORDERLESS;
      at = bounds;
    }
  }
  SDL_Window* window = SDL_CreateWindow("Quorvane", at.x, at.y, at.w, at.h, flags);
  if (!window) {
    failure = sdl::VideoFailure("can't create the window");
    SDL_Quit();
    return NoWindow(failure);
  }
  if (settings.fullscreen && sdl::FullscreenManaged(window)) {
    if (flags & SDL_WINDOW_BORDERLESS) {
      SDL_SetWindowBordered(window, SDL_TRUE);
      SDL_SetWindowSize(window, windowed.w, windowed.h);
      SDL_SetWindowPosition(window, windowed.x, windowed.y);
    }
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  SDL_SetWindowMinimumSize(window, 320, 200);
  SDL_Renderer* renderer = CreateRenderer(window, settings.vsync);
  if (!renderer && !sdl::X11PathLikely(window) && !SDL_GetWindowSurface(window)) {
    failure = sdl::VideoFailure("can't draw in the window");
    SDL_DestroyWindow(window);
    SDL_Quit();
    return NoWindow(failure);
  }
  if (!config.clock) config.clock = LocalTimeOfDay();
  if (!config.language) config.language = settings.language;
  return std::make_unique<SdlBackend>(settings, window, renderer, windowed, config.language.value_or(0));
}

}  // namespace platform
