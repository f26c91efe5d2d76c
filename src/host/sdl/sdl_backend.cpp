// The window backend: presenting, pacing, the keyboard, hotkeys and the stop.
#include "host/sdl/sdl_backend.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "host/sdl/keymap.h"
#include "host/sdl/pacing.h"
#include "host/sdl/present.h"
#include "host/sdl/screenshots.h"
#include "host/sdl/stop_message.h"
#include "host/settings.h"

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
};

WindowState SettingsFrom(const WindowOptions& o) {
  WindowState s;
  std::string warning;
  const std::string path = SettingsPath();
  const host::WindowSettings saved = LoadSettings(path, &warning);
  if (!warning.empty()) std::fprintf(stderr, "quorvane: ignoring %s: %s\n", path.c_str(), warning.c_str());
  s.fullscreen = saved.fullscreen;
  s.scale = saved.scale;
  s.aspect = saved.aspect == "none" ? sdl::Aspect::Square : sdl::Aspect::FourThree;
  s.integerScale = saved.integerScale;
  s.vsync = saved.present != "dos-rate";
  s.fullscreen = o.fullscreen.value_or(s.fullscreen);
  s.scale = o.scale.value_or(s.scale);
  if (o.aspect) s.aspect = *o.aspect == "none" ? sdl::Aspect::Square : sdl::Aspect::FourThree;
  s.integerScale = o.integerScale.value_or(s.integerScale);
  if (o.present) s.vsync = *o.present != "dos-rate";
  return s;
}

bool EnvIs(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, value) == 0;
}

class SdlBackend final : public Backend {
 public:
  // No renderer: the picture goes straight into the window's surface.
  SdlBackend(const WindowState& settings, SDL_Window* window, SDL_Renderer* renderer)
      : settings_(settings), window_(window), renderer_(renderer), presenter_(MakePresenter()) {
    UpdateDisplayRate();
    SDL_StartTextInput();
  }

  ~SdlBackend() override {
    SDL_StopTextInput();
    presenter_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  bool Live() const override { return true; }

  void Poll() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    keys_.EndOfEvents();
  }

  void Refresh(uint64_t tick) override {
    NoteText(tick);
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
    redraw_ = true;
    Present(Tick(), Seconds());
    if (MessageWanted(code, message)) {
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Quorvane", std::string(message).c_str(), window_);
    }
    // The window's size and place would be saved here for the next run.
  }

 private:
  void HandleEvent(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        closed_ = true;
        RequestQuit();
        break;
      case SDL_KEYDOWN: {
        const SDL_Scancode sc = e.key.keysym.scancode;
        Hotkey hotkey = sdl::HotkeyOf(sc, e.key.keysym.mod);
        if (hotkey == Hotkey::Pause) hotkey = Hotkey::None;  // still the program's key until the host pauses
        if (hotkey == Hotkey::None && !swallowed_.count(sc)) {
          keys_.OnKeyDown(sc, e.key.keysym.mod, e.key.repeat != 0);
          break;
        }
        swallowed_.insert(sc);
        if (e.key.repeat) break;
        if (hotkey == Hotkey::ToggleFullscreen) ToggleFullscreen();
        if (hotkey == Hotkey::Screenshot) TakeScreenshot();
        break;
      }
      case SDL_KEYUP:
        if (swallowed_.erase(e.key.keysym.scancode) == 0) keys_.OnKeyUp(e.key.keysym.scancode);
        break;
      case SDL_TEXTINPUT:
        keys_.OnText(e.text.text);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MOVED:
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            UpdateDisplayRate();
            break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            redraw_ = true;
            break;
          default:
            break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
        redraw_ = true;
        break;
      case SDL_RENDER_DEVICE_RESET:
        presenter_ = MakePresenter();  // its textures went with the device
        redraw_ = true;
        break;
      default:
        break;
    }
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
    SDL_SetWindowFullscreen(window_, settings_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    redraw_ = true;
    SaveWindowSettings();
  }

  // The player changed a setting in the window: it is kept for the next run.
  void SaveWindowSettings() const {
    host::WindowSettings saved;
    saved.fullscreen = settings_.fullscreen;
    saved.scale = settings_.scale;
    saved.aspect = settings_.aspect == sdl::Aspect::Square ? "none" : "4:3";
    saved.integerScale = settings_.integerScale;
    saved.present = settings_.vsync ? "vsync" : "dos-rate";
    const std::string path = SettingsPath();
    if (!SaveSettings(path, saved)) std::fprintf(stderr, "quorvane: can't write %s\n", path.c_str());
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
  sdl::Pacer pacer_;
  sdl::FrameClock frames_;
  std::set<SDL_Scancode> swallowed_;  // hotkeys whose keys are still down
  bool redraw_ = true;                // the window needs its picture again
  bool closed_ = false;               // the player closed the window
  TextCell text_[kTextRows][kTextColumns];
  uint64_t textSince_ = 0;
};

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

// Drawing that the CPU does anyway: SDL's software renderer, or OpenGL drawn
// by the CPU (Mesa's llvmpipe in a virtual machine or under Xvfb), which costs
// several times what the software renderer does for this picture.
bool DrawnByCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if ((info.flags & SDL_RENDERER_SOFTWARE) || std::strcmp(info.name, "software") == 0) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = SDL_GL_GetCurrentContext() && getString ? getString(0x1F01) : nullptr;  // GL_RENDERER
  if (!name) return false;
  const std::string_view n(reinterpret_cast<const char*>(name));
  return n.find("llvmpipe") != n.npos || n.find("softpipe") != n.npos || n.find("Software") != n.npos;
}

// A renderer with a GPU behind it, or nullptr: then the CPU draws the picture
// into the window's own surface, which costs less than any renderer drawn by
// the CPU. A GL renderer the player asked for by name stays, even drawn by the CPU.
SDL_Renderer* CreateRenderer(SDL_Window* window, bool vsync) {
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool software = asked && std::strcmp(asked, "software") == 0;
  if (renderer && (software || !asked) && DrawnByCpu(renderer)) {
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
  }
  return renderer;
}

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend(const WindowOptions& options, Config& config) {
  const WindowState settings = SettingsFrom(options);
  // main() has its own SIGINT and SIGTERM handlers, which end the program in order.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Alt+Tab out of desktop fullscreen should leave the picture where it is.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return nullptr;

  const int baseWidth = 320, baseHeight = settings.aspect == sdl::Aspect::FourThree ? 240 : 200;
  const int scale = settings.scale > 0 ? settings.scale : DefaultScale(baseWidth, baseHeight);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window = SDL_CreateWindow("Quorvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        baseWidth * scale, baseHeight * scale, flags);
  if (!window) {
    SDL_Quit();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, 320, 200);
  SDL_Renderer* renderer = CreateRenderer(window, settings.vsync);
  // Without a renderer, the window's own shared-memory framebuffer: one that
  // SDL backs with a renderer of its own would be GL drawn by the CPU again.
  if (!renderer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!renderer && !SDL_GetWindowSurface(window)) {
    SDL_DestroyWindow(window);
    SDL_Quit();
    return nullptr;
  }
  if (!config.clock) config.clock = LocalTimeOfDay();
  return std::make_unique<SdlBackend>(settings, window, renderer);
}

}  // namespace host
