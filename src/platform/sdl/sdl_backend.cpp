// The window backend: presenting, pacing, the keyboard, hotkeys and the stop.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "platform/live/controls.h"
#include "platform/live/pause.h"
#include "platform/live/settings.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/pacing.h"
#include "platform/sdl/present.h"
#include "platform/sdl/screenshots.h"
#include "platform/sdl/stop_message.h"
#include "platform/sdl/video_driver.h"
#include "platform/sdl/window_manager.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

void SleepUntil(double seconds) {
  std::this_thread::sleep_until(
      Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))));
}

// The VGA text cursor blinks every 8 refreshes.
constexpr uint64_t kCursorBlinkTicks = 8;

// The window as it opens. The command line's choices win; what it leaves open
// comes from the settings file, and what that leaves open from the defaults here.
struct WindowState {
  bool fullscreen = false;
  int scale = 0;  // 0: the largest that fits the desktop comfortably
  sdl::Aspect aspect = sdl::Aspect::FourThree;
  bool integerScale = false;
  bool vsync = true;
  bool pauseOnFocusLoss = true;
  uint8_t language = 0;  // the saved one, for a run that names none
  KeyRemap keys;
  PadMapping pad = DefaultPadMapping();
};

WindowState SettingsFrom(const WindowOptions& o) {
  WindowState s;
  std::vector<std::string> warnings;
  const std::string path = SettingsPath();
  const host::WindowSettings saved = LoadSettings(path, &warnings);
  for (const std::string& w : warnings) std::fprintf(stderr, "quorvane: %s: %s, ignored\n", path.c_str(), w.c_str());
  s.pauseOnFocusLoss = o.pauseOnFocusLoss.value_or(saved.pauseOnFocusLoss);
  s.language = saved.language;
  s.keys = saved.keys;
  s.pad = saved.pad;
  s.fullscreen = o.fullscreen.value_or(saved.fullscreen);
  s.scale = o.scale.value_or(saved.scale);
  s.aspect = o.aspect.value_or(saved.aspect) == "none" ? sdl::Aspect::Square : sdl::Aspect::FourThree;
  s.integerScale = o.integerScale.value_or(saved.integerScale);
  s.vsync = o.present.value_or(saved.present) != "dos-rate";
  return s;
}

bool EnvIs(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, value) == 0;
}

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
constexpr double kCursorIdleSeconds = 2.0;
// While paused, the window looks at its events this often and shows the
// picture again at the slower interval.
constexpr double kPausedPollSeconds = 0.02;
constexpr double kPausedPresentSeconds = 0.1;

std::optional<PadInput> PadInputOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadInput::A;
    case SDL_CONTROLLER_BUTTON_B: return PadInput::B;
    case SDL_CONTROLLER_BUTTON_X: return PadInput::X;
    case SDL_CONTROLLER_BUTTON_Y: return PadInput::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return PadInput::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE: return PadInput::Guide;
    case SDL_CONTROLLER_BUTTON_START: return PadInput::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadInput::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadInput::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadInput::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadInput::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadInput::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadInput::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadInput::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadInput::Right;
    default: return std::nullopt;
  }
}

// The clock of the controller's repeat: SDL's, which also stamps the keyboard's events.
double PadNow() { return static_cast<double>(SDL_GetTicks64()) / 1000.0; }

// From the first window until SDL is shut down again: the span in which Xlib
// may end the process because the display went away.
std::atomic<bool> displayOpen = false;

class SdlBackend final : public Backend {
 public:
  // `windowed`: the window's size as opened, for a fullscreen start to go back to.
  // Without a renderer, the picture goes straight into the window's surface.
  SdlBackend(const WindowState& settings, SDL_Window* window, SDL_Renderer* renderer, SDL_Rect windowed)
      : settings_(settings),
        window_(window),
        renderer_(renderer),
        presenter_(MakePresenter()),
        pad_([](KeyCode key, bool down, bool repeat) { DeliverKey(key, down, -1, repeat); },
             [this] { ChangePause([this] { pause_.Toggle(); }); }),
        managed_(sdl::FullscreenManaged(window)) {
    keys_.SetRemap(settings.keys);
    pad_.SetMapping(settings.pad);
    UpdateDisplayRate();
    SetIcon(window_);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    if (!managed_ && settings_.fullscreen) {
      // Opened fullscreen where nobody carries that out: the window covers
      // the display itself, as Alt+Enter does here.
      SDL_SetWindowFullscreen(window_, 0);
      CoverDisplay(true);
      windowed_ = windowed;
    }
  }

  ~SdlBackend() override {
    SDL_StopTextInput();
    for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
    presenter_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
    displayOpen = false;
  }

  bool Live() const override { return true; }

  void Poll() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    keys_.EndOfEvents();
    pad_.SetRepeat(repeatTiming_.Delay(), repeatTiming_.Interval());
    pad_.Advance(PadNow());
  }

  void Refresh(uint64_t tick) override {
    NoteText(tick);
    if (pause_.Paused()) StayPaused();
    UpdateCursor();
    // The picture goes out first, so that a present that waits for the
    // display's vertical blank waits in place of the sleep below.
    const double now = Seconds();
    if (!settings_.vsync || frames_.Due(now)) Present(tick, now);
    const double due = pacer_.DueTime(tick, Seconds());
    if (Seconds() < due) SleepUntil(due);
  }

  void Shutdown(int code, std::string_view message) override {
    NoteText(Tick());
    // The last picture stays in the window, behind the message box if one comes.
    presenter_->SetPaused(false);
    redraw_ = true;
    Present(Tick(), Seconds());
    if (MessageWanted(code, message)) {
      SDL_ShowCursor(SDL_ENABLE);
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Quorvane", std::string(message).c_str(), window_);
    }
    // The window's size and place would be saved here for the next run.
  }

 private:
  // The machine holds still here, inside a refresh, for as long as the pause
  // lasts: no logical time passes and no key reaches the program, while the
  // window goes on answering its own keys, its focus and its closing.
  void StayPaused() {
    presenter_->SetPaused(true);
    redraw_ = true;
    double shown = 0;
    while (pause_.Paused() && !closed_ && !QuitRequested()) {
      const double now = Seconds();
      // The paused picture is drawn once; later looks redraw only what the
      // window asks for (an expose, a new size).
      if (redraw_ || now - shown >= kPausedPresentSeconds) {
        Present(Tick(), now);
        shown = now;
      }
      // A plain sleep between looks at the queue: SDL's own wait polls every
      // millisecond while a controller is open.
      SleepUntil(Seconds() + kPausedPollSeconds);
      SDL_Event e;
      while (SDL_PollEvent(&e)) HandleEvent(e);
      UpdateCursor();
    }
    presenter_->SetPaused(false);
    redraw_ = true;
    // The real clock went on; the logical one did not. Pacing starts afresh
    // rather than running refreshes back to back to catch up.
    pacer_.Restart();
  }

  // Applies a change of the pause's reasons; what starts or ends a pause
  // happens here, whichever event caused it.
  template <typename Change>
  void ChangePause(Change change) {
    const bool was = pause_.Paused();
    change();
    if (was == pause_.Paused()) return;
    if (pause_.Paused()) {
      keys_.EndOfEvents();
      pad_.Hold(true, PadNow());
      SDL_ShowCursor(SDL_ENABLE);
      return;
    }
    // Keys let go during the pause are let go now, so none stays down for
    // the program; keys pressed during it were never the program's.
    for (SDL_Scancode sc : releasedInPause_) {
      keys_.OnKeyUp(sc);
      keysDown_.erase(sc);
    }
    releasedInPause_.clear();
    pad_.Hold(false, PadNow());
    mouseMoved_ = Seconds();
  }

  void UpdateFocusPause() {
    const bool away = settings_.pauseOnFocusLoss && (focusLost_ || minimized_);
    ChangePause([&] { pause_.Hold(PauseState::kFocus, away); });
  }

  void OnKeyDown(const SDL_KeyboardEvent& key) {
    const SDL_Scancode sc = key.keysym.scancode;
    repeatTiming_.KeyDown(sc, key.repeat != 0, key.timestamp / 1000.0);
    const std::optional<KeyCode> delivered = keys_.KeyOf(sc);
    const Hotkey hotkey = delivered ? host::HotkeyOf(*delivered, (key.keysym.mod & KMOD_ALT) != 0) : Hotkey::None;
    if (hotkey == Hotkey::None && !swallowed_.count(sc)) {
      if (pause_.Paused()) {
        releasedInPause_.erase(sc);  // down again: the program still has it down
        return;
      }
      keys_.OnKeyDown(sc, key.keysym.mod, key.repeat != 0);
      keysDown_.insert(sc);
      return;
    }
    swallowed_.insert(sc);
    if (key.repeat) return;
    if (hotkey == Hotkey::ToggleFullscreen) ToggleFullscreen();
    if (hotkey == Hotkey::Screenshot) TakeScreenshot();
    if (hotkey == Hotkey::Pause) ChangePause([this] { pause_.Toggle(); });
  }

  void OnKeyUp(const SDL_KeyboardEvent& key) {
    const SDL_Scancode sc = key.keysym.scancode;
    repeatTiming_.KeyUp(sc);
    if (swallowed_.erase(sc) != 0) return;
    if (pause_.Paused()) {
      if (keysDown_.count(sc)) releasedInPause_.insert(sc);
      return;
    }
    keys_.OnKeyUp(sc);
    keysDown_.erase(sc);
  }

  void OnController(const SDL_Event& e) {
    switch (e.type) {
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
          const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
          if (controllers_.count(id))
            SDL_GameControllerClose(c);  // announced twice
          else
            controllers_[id] = c;
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
          SDL_GameControllerClose(it->second);
          controllers_.erase(it);
        }
        sticks_.erase(e.cdevice.which);
        pad_.Unplug(e.cdevice.which, PadNow());
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (const std::optional<PadInput> input = PadInputOf(e.cbutton.button))
          pad_.Button(e.cbutton.which, *input, e.type == SDL_CONTROLLERBUTTONDOWN, PadNow());
        break;
      case SDL_CONTROLLERAXISMOTION: {
        auto& [x, y] = sticks_[e.caxis.which];
        const float value = std::max(-1.0f, e.caxis.value / 32767.0f);
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
          x = value;
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
          y = value;
        else
          break;
        pad_.Stick(e.caxis.which, x, y, PadNow());
        break;
      }
      default: break;
    }
  }

  void HandleEvent(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        closed_ = true;
        RequestQuit();
        break;
      case SDL_KEYDOWN: OnKeyDown(e.key); break;
      case SDL_KEYUP: OnKeyUp(e.key); break;
      case SDL_TEXTINPUT:
        if (!pause_.Paused()) keys_.OnText(e.text.text);
        break;
      case SDL_MOUSEMOTION:
        mouseMoved_ = Seconds();
        SDL_ShowCursor(SDL_ENABLE);
        break;
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
      case SDL_CONTROLLERAXISMOTION: OnController(e); break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MOVED:
          case SDL_WINDOWEVENT_DISPLAY_CHANGED: UpdateDisplayRate(); break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            focusLost_ = true;
            UpdateFocusPause();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            focusLost_ = false;
            UpdateFocusPause();
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            minimized_ = true;
            UpdateFocusPause();
            break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            minimized_ = false;
            UpdateFocusPause();
            redraw_ = true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED: redraw_ = true; break;
          default: break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET: redraw_ = true; break;
      case SDL_RENDER_DEVICE_RESET:
        presenter_ = MakePresenter();  // its textures went with the device
        presenter_->SetPaused(pause_.Paused());
        redraw_ = true;
        break;
      default: break;
    }
  }

  // The pointer shows while it moves and hides again when it rests over the
  // game; while paused it stays, for the player's other windows.
  void UpdateCursor() {
    if (!pause_.Paused() && Seconds() - mouseMoved_ >= kCursorIdleSeconds) SDL_ShowCursor(SDL_DISABLE);
  }

  void Present(uint64_t tick, double now) {
    // Nothing to show in a minimized window, and a present there may wait long
    // for a display frame that never comes.
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) return;
    const bool cursorOn = (tick / kCursorBlinkTicks) % 2 == 0;
    if (presenter_->Present(GetMachine(), cursorOn, redraw_)) frames_.Presented(now);
    redraw_ = false;
  }

  std::unique_ptr<sdl::Presenter> MakePresenter() const {
    const LayoutOptions layout{settings_.aspect, settings_.integerScale};
    return renderer_ ? sdl::MakeTexturePresenter(renderer_, layout) : sdl::MakeSurfacePresenter(window_, layout);
  }

  // Remembers when the text screen last changed, for MessageWanted.
  void NoteText(uint64_t tick) {
    const Machine& m = GetMachine();
    if (m.mode == 3 && std::memcmp(text_, m.text, sizeof text_) != 0) {
      std::memcpy(text_, m.text, sizeof text_);
      textSince_ = tick;
    }
  }

  bool MessageWanted(int code, std::string_view message) const {
    // Only for a desktop launch: a terminal has the text already, and tests
    // must never wait for a click.
    if (isatty(STDOUT_FILENO) || EnvIs("CI", "true") || EnvIs("SDL_VIDEODRIVER", "dummy")) return false;
    return sdl::StopMessageWanted({code, message, GetMachine().mode, Tick() - textSince_, closed_});
  }

  void ToggleFullscreen() {
    settings_.fullscreen = !settings_.fullscreen;
    if (managed_)
      SDL_SetWindowFullscreen(window_, settings_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    else
      CoverDisplay(settings_.fullscreen);
    redraw_ = true;
    // The player changed a setting in the window: it is kept for the next run.
    const std::string path = SettingsPath();
    if (!SaveSetting(path, "fullscreen", settings_.fullscreen ? "yes" : "no"))
      std::fprintf(stderr, "quorvane: can't write %s\n", path.c_str());
  }

  // Fullscreen without a window manager. SDL would ask one and wait a tenth
  // of a second for an answer that never comes, at every toggle; the window
  // is made borderless and as large as its display instead, and given back
  // its place and size after.
  void CoverDisplay(bool cover) {
    if (cover) {
      SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
      SDL_Rect bounds{};
      if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &bounds) != 0) return;
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, bounds.x, bounds.y);
      SDL_SetWindowSize(window_, bounds.w, bounds.h);
    } else if (windowed_.w > 0) {
      SDL_SetWindowBordered(window_, SDL_TRUE);
      SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
  }

  void TakeScreenshot() {
    const std::filesystem::path dir = sdl::ScreenshotDirectory();
    std::optional<std::filesystem::path> file = sdl::ReserveScreenshot(dir);
    if (!file || !WriteScreenshot(file->string())) {
      std::fprintf(stderr, "quorvane: can't save a screenshot in %s\n", dir.c_str());
      std::error_code ec;
      if (file) std::filesystem::remove(*file, ec);
      return;
    }
    std::fprintf(stderr, "quorvane: screenshot %s (tick %llu)\n", file->c_str(),
                 static_cast<unsigned long long>(Tick()));
  }

  void UpdateDisplayRate() {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) frames_.SetRate(mode.refresh_rate);
  }

  WindowState settings_;
  SDL_Window* window_;
  SDL_Renderer* renderer_;  // nullptr: the window's surface
  std::unique_ptr<sdl::Presenter> presenter_;
  sdl::KeyReader keys_;
  PadKeys pad_;
  RepeatTiming repeatTiming_;
  sdl::Pacer pacer_;
  sdl::FrameClock frames_;
  PauseState pause_;
  bool focusLost_ = false, minimized_ = false;
  std::set<SDL_Scancode> swallowed_;        // hotkeys whose keys are still down
  std::set<SDL_Scancode> keysDown_;         // keys the program has been given as down
  std::set<SDL_Scancode> releasedInPause_;  // of those, the ones let go while paused
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
  std::map<SDL_JoystickID, std::pair<float, float>> sticks_;  // each pad's left stick
  double mouseMoved_ = 0;
  bool redraw_ = true;   // the window needs its picture again
  bool closed_ = false;  // the player closed the window
  bool managed_ = true;  // a window manager carries out fullscreen
  SDL_Rect windowed_{};  // the window's place and size before CoverDisplay
  TextCell text_[kTextRows][kTextColumns];
  uint64_t textSince_ = 0;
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

// The message box of a stop runs in a child process of its own; it must not
// outlive us when we are killed while it is open. (Any other child SDL's
// libraries start goes with us as well.)
extern "C" void DieWithParent() { prctl(PR_SET_PDEATHSIG, SIGKILL); }

TimeOfDay LocalTimeOfDay() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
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
// the CPU. A GL renderer the player asked for by name stays, even drawn by the
// CPU, and so does any renderer when the window has no surface of its own.
SDL_Renderer* CreateRenderer(SDL_Window* window, bool vsync) {
  // The window's surface in its own shared-memory framebuffer (SDL's software
  // renderer draws there too): one that SDL backs with a renderer of its own
  // would be GL drawn by the CPU again.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const Uint32 flags = SDL_RENDERER_TARGETTEXTURE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool named = asked && *asked;
  if (renderer && (SoftwareRenderer(renderer) || (!named && SoftwareOpenGl(renderer)))) {
    SDL_DestroyRenderer(renderer);
    renderer = SDL_GetWindowSurface(window) ? nullptr : SDL_CreateRenderer(window, -1, flags);
  }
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
  const WindowState settings = SettingsFrom(options);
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
    pthread_atfork(nullptr, nullptr, DieWithParent);
    return true;
  }();
  (void)hooked;
  displayOpen = true;
  // Without controller support the keyboard still plays.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

  const int baseWidth = 320, baseHeight = settings.aspect == sdl::Aspect::FourThree ? 240 : 200;
  const int scale = settings.scale > 0 ? settings.scale : DefaultScale(baseWidth, baseHeight);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window = SDL_CreateWindow("Quorvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, baseWidth * scale,
                                        baseHeight * scale, flags);
  if (!window) {
    failure = sdl::VideoFailure("can't create the window");
    SDL_Quit();
    return NoWindow(failure);
  }
  SDL_SetWindowMinimumSize(window, 320, 200);
  SDL_Renderer* renderer = CreateRenderer(window, settings.vsync);
  if (!renderer && !SDL_GetWindowSurface(window)) {
    failure = sdl::VideoFailure("can't draw in the window");
    SDL_DestroyWindow(window);
    SDL_Quit();
    return NoWindow(failure);
  }
  if (!config.clock) config.clock = LocalTimeOfDay();
  if (!config.language) config.language = settings.language;
  return std::make_unique<SdlBackend>(
      settings, window, renderer,
      SDL_Rect{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, baseWidth * scale, baseHeight * scale});
}

}  // namespace host
