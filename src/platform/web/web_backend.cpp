// The browser backend: the canvas, Asyncify sleeps, the page's keys and the
// page's hooks into the machine; the live core (live_core.h) keeps the rules.
//
// The page (web/page.js) owns the DOM. It calls the exported quorvane_* functions
// below from its event handlers, which run only while the program sleeps inside
// a host wait; they queue keys, they never run the program. The backend calls
// the page's QuorvanePage object to show pixels and to report the end.
#include "platform/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "host/cp437.h"
#include "platform/files.h"
#include "platform/language.h"
#include "platform/live/keypos.h"
#include "platform/live/live_core.h"
#include "platform/live/pause.h"
#include "platform/live/settings.h"
#include "platform/picture/frame.h"
#include "platform/run.h"
#include "platform/session/slot_picture.h"
#include "platform/session/state.h"

// ---- The page's side -----------------------------------------------------------

namespace platform {
using namespace ::host;
namespace {
// The refresh the page wants to hear about (quorvane_watch_tick), with the
// machine's state hash as it begins: what the hash log says of that tick.
uint64_t watchedTick = UINT64_MAX;
ScreenNamer screenNamer = nullptr;
size_t slotPictureSize = 0;  // the bytes of quorvane_slot_picture's last picture

// The state hash as the hash log writes it: 16 hex digits.
const char* PictureHashText() {
  static char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(PictureHash()));
  return hex;
}
// The machine hash as this refresh began (16 hex digits), or "" once a key of
// it has come in (MachineHashAtRefreshStart).
const char* MachineHashText() {
  static char hex[17];
  const std::optional<uint64_t> machine = MachineHashAtRefreshStart();
  hex[0] = 0;
  if (machine) std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(*machine));
  return hex;
}
}  // namespace
}  // namespace platform

EM_JS(void, js_present, (const uint32_t* pixels, int width, int height, const int* rects, int count),
      { QuorvanePage.present(HEAPU8, HEAP32, pixels, width, height, rects, count); });
EM_JS(void, js_exited, (int code), { QuorvanePage.exited(code); });
EM_JS(int, js_time_of_day, (), {
  const d = new Date();
  return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 100 + Math.floor(d.getMilliseconds() / 10);
});
EM_JS(char*, js_load_settings, (), {
  const text = QuorvanePage.loadSettings();
  const size = lengthBytesUTF8(text) + 1;
  const p = _malloc(size);
  stringToUTF8(text, p, size);
  return p;
});
EM_JS(void, js_save_settings, (const char* text), { QuorvanePage.saveSettings(UTF8ToString(text)); });
// The settings in effect, as JSON (SettingsJson), once as the program starts.
EM_JS(void, js_settings, (const char* json), { QuorvanePage.settings(JSON.parse(UTF8ToString(json))); });
EM_JS(void, js_paused, (int reasons), { QuorvanePage.paused(reasons); });
// What holds the machine as the program starts.
EM_JS(int, js_page_focused, (), { return document.hasFocus() ? 1 : 0; });
EM_JS(int, js_page_hidden, (), { return document.hidden ? 1 : 0; });
EM_JS(void, js_tick_reached, (double tick, const char* hash, const char* machine),
      { QuorvanePage.tickReached(tick, UTF8ToString(hash), UTF8ToString(machine)); });
// A line of the run's for the player ("Loaded state 2", "Can't load ...").
EM_JS(void, js_notice, (const char* line), { QuorvanePage.notice(UTF8ToString(line)); });
// A refresh's picture for the page's video (bytes R, G, B, A), and whether its
// encoder is too far behind to take the next one yet.
EM_JS(void, js_video_frame, (const uint32_t* pixels, int width, int height, double tick),
      { QuorvanePage.videoFrame(HEAPU8, pixels, width, height, tick); });
EM_JS(int, js_video_behind, (), { return QuorvanePage.videoBehind() ? 1 : 0; });
// The menu's side in the page: it opened or closed (with its chosen row in
// words, for screen readers); its Save state and Screenshot are the page's own;
// a slot it deleted; a setting it changed, for the page's own controls.
EM_JS(void, js_menu_shown, (int open, const char* words),
      { QuorvanePage.menuShown(Boolean(open), UTF8ToString(words)); });
EM_JS(void, js_menu_save, (), { QuorvanePage.menuSave(); });
EM_JS(void, js_menu_screenshot, (), { QuorvanePage.menuScreenshot(); });
EM_JS(void, js_state_deleted, (int number), { QuorvanePage.stateDeleted(number); });
EM_JS(void, js_menu_setting, (const char* key, const char* value),
      { QuorvanePage.menuSetting(UTF8ToString(key), UTF8ToString(value)); });
EM_JS(int, js_page_fullscreen, (), { return document.fullscreenElement ? 1 : 0; });
// The page's kept states as the slots' files in `folder`, each dated when it
// was saved, and no others: the menu's list reads them as the desktop's.
EM_JS(void, js_states_to_folder, (const char* folder), { QuorvanePage.statesToFolder(UTF8ToString(folder)); });

namespace platform {
using namespace ::host;
namespace {

double Seconds() { return emscripten_get_now() / 1000.0; }

// Gives the browser its event loop back for `seconds` (at least one turn of it).
void Sleep(double seconds) { emscripten_sleep(static_cast<unsigned>(std::max(0.0, std::ceil(seconds * 1000)))); }

// While the machine is held, the page's events are looked at and the picture
// shown again this often.
constexpr double kHoldSeconds = 0.05;

// The machine's picture in the page's canvas, at the canvas's device pixels.
class Canvas {
 public:
  LayoutOptions options;
  MenuPicture menu;  // the menu over the picture; no rows: none

  // `picture`: a kept one to show instead of the machine's (a rewind).
  // `known`: what changed on the machine's page, when it shows the newest picture known there.
  void Present(uint64_t tick, bool paused, const Machine* picture = nullptr, const PageChanges* known = nullptr) {
    int width = 0, height = 0;
    if (emscripten_get_canvas_element_size("#screen", &width, &height) != EMSCRIPTEN_RESULT_SUCCESS) return;
    if (width <= 0 || height <= 0) return;
    if (width != width_ || height != height_) {
      width_ = width, height_ = height;
      pixels_.assign(static_cast<size_t>(width) * height, 0);
      frame_.Invalidate();  // a resized canvas is blank
    }
    const std::vector<Rect> changed =
        frame_.Render(picture ? *picture : GetMachine(), LiveCore::CursorOn(tick), paused, pixels_.data(), width, width,
                      height, options, {}, picture ? nullptr : known, menu.rows.empty() ? nullptr : &menu);
    if (changed.empty()) return;
    rects_.clear();
    for (const Rect& r : changed) rects_.insert(rects_.end(), {r.x, r.y, r.w, r.h});
    js_present(pixels_.data(), width, height, rects_.data(), static_cast<int>(changed.size()));
  }
  void Invalidate() { frame_.Invalidate(); }
  // The menu's row at (x, y) of the canvas's pixels, as last drawn; -1 for none.
  int MenuRowAt(int x, int y) const {
    const Rect& p = frame_.Layout().picture;
    return platform::MenuRowAt(p.w, p.h, menu, x - p.x, y - p.y);
  }

 private:
  FrameRenderer frame_{kAbgr8888};  // bytes R, G, B, A: a canvas's ImageData
  std::vector<uint32_t> pixels_;
  std::vector<int> rects_;
  int width_ = 0, height_ = 0;
};

// The page's video (quorvane_video): every refresh's picture as the native
// --video draws it, the 4:3 picture at a fixed size with no pause sign and the
// cursor blinking with the refresh count, handed to the page's encoder. Off
// unless the page asks before the program starts; it only reads the machine.
class VideoFrames {
 public:
  void Start(int width, int height, uint64_t lastTick) {
    width_ = width, height_ = height, lastTick_ = lastTick;
    pixels_.assign(static_cast<size_t>(width) * height, 0);
  }
  bool On() const { return !pixels_.empty(); }
  // Refresh `tick` has begun: its picture goes out, once the encoder has room.
  void Frame(uint64_t tick) {
    frame_.Render(GetMachine(), LiveCore::CursorOn(tick), false, pixels_.data(), width_, width_, height_, {});
    js_video_frame(pixels_.data(), width_, height_, static_cast<double>(tick));
    while (js_video_behind()) Sleep(0);
    if (tick >= lastTick_) RequestQuit();  // the run so far, and no further
  }

 private:
  FrameRenderer frame_{kAbgr8888};
  std::vector<uint32_t> pixels_;
  int width_ = 0, height_ = 0;
  uint64_t lastTick_ = UINT64_MAX;
};
VideoFrames video;

struct KeyEvent {
  KeyCode key;
  bool down;
  int character;
  bool repeat;
};

std::string SavedSettingsText();

class WebBackend;
WebBackend* page = nullptr;  // the backend the page's calls reach

class WebBackend final : public Backend {
 public:
  WebBackend(bool live, const LiveSettings& settings, uint8_t language)
      : live_(live),
        settings_(settings),
        core_(
            {settings.pauseOnFocusLoss, FramePacing::DisplaySignal, kHoldSeconds, kHoldSeconds, true},
            [this](KeyCode key, bool down, int character, bool repeat) {
              if (live_) keys_.push_back({key, down, character, repeat});
            },
            Seconds) {
    canvas_.options = settings.layout;
    core_.SetPadMapping(settings.pad);
    core_.OnRewind(RewindTo, TimelineLine, CanRewindInto);
    // The menu's Keys screen: the page's keys wired anew from the next one on,
    // and the lines kept with the saved settings, as the window keeps them.
    core_.GetMenu().Keys().SetBindings({settings.keys, settings.pad});
    core_.OnKeysChanged([this](const KeyBindings& bindings, const std::vector<SettingLine>& lines) {
      settings_.keys = bindings.keys;
      std::string text = SavedSettingsText();
      for (const auto& [key, value] : lines) text = WithSetting(text, key, value);
      js_save_settings(text.c_str());
    });
    page = this;
    if (live_) {
      core_.SetFocus(js_page_focused() != 0);
      core_.SetVisible(js_page_hidden() == 0);
      js_paused(core_.PauseReasons());
    }
    core_.OnPauseChange([](uint8_t reasons) { js_paused(reasons); });
    core_.OnMenu([this](const MenuRequest& request) { OnMenu(request); });
    core_.GetMenu().SetSlots(MenuSlots);
    if (live_ && settings.menuHint) js_notice(MenuHint(language));
  }
  ~WebBackend() override { page = nullptr; }

  bool Live() const override { return live_; }

  void Poll() override {
    core_.EndOfEvents();  // the pad's repeat
    while (!keys_.empty()) {
      const KeyEvent e = keys_.front();
      keys_.pop_front();
      DeliverKey(e.key, e.down, e.character, e.repeat);
    }
  }

  void Refresh(uint64_t tick) override {
    if (tick == watchedTick) js_tick_reached(static_cast<double>(tick), PictureHashText(), MachineHashText());
    if (video.On()) video.Frame(tick);
    if (!live_) {
      // Flat out, but the page stays alive: every 100 ms of work one turn of
      // the browser's event loop, and twice a second the picture as it is.
      // The clock is read every few refreshes only: flat out a refresh takes
      // microseconds, and a read of the page's clock costs about as much.
      if (++sinceClock_ < kRefreshesPerClockRead) return;
      sinceClock_ = 0;
      const double now = Seconds();
      if (now - lastYield_ > 0.1) {
        if (now - lastPresent_ > 0.5) {
          canvas_.Present(tick, false);
          lastPresent_ = now;
        }
        Sleep(0);
        lastYield_ = Seconds();
      }
      return;
    }
    RefreshHooks hooks{canvas_, rewindLine_, tick, core_.Frames()};
    core_.Refresh(tick, hooks);
  }

  // A restore replaying flat out: the page stays alive as a headless run's
  // does, every 100 ms of work one turn of the event loop (where Esc reaches
  // OnKey and gives the load up), and once the replay has taken a while it
  // says how far it has got.
  void Replaying(std::string_view progress, uint64_t, uint64_t) override {
    const double now = Seconds();
    if (!core_.InReplay()) {
      core_.Replaying();
      replayStarted_ = now;
    }
    if (now - lastYield_ <= 0.1) return;
    if (now - replayStarted_ > 0.25) {
      js_notice(std::string(progress).c_str());
    }
    Sleep(0);
    lastYield_ = Seconds();
  }

  void Restored(const std::set<KeyCode>& down) override { core_.Restored(down); }

  void Notice(std::string_view line) override { js_notice(std::string(line).c_str()); }

  void Shutdown(int code, std::string_view message) override {
    canvas_.Invalidate();
    canvas_.Present(Tick(), false);
    js_exited(code);
  }

  // ---- What the page calls ----

  // A key of the page, by position. Returns what the page does with the
  // browser's own handling of it.
  KeyAction OnKey(KeyCode physical, bool down, int codePoint, bool repeat, bool ctrl, bool alt) {
    // A key wired to another is that key everywhere, with the US layout's character.
    const KeyCode key = settings_.keys.Apply(physical);
    const bool usWord = ctrl || alt || settings_.keys.Remapped(physical);
    int character = -1;
    if (down) {
      // A layout key that typed nothing the PC has goes nowhere; its release still does.
      const std::optional<int> typed = CharacterOf(key, codePoint, usWord);
      if (!typed) return KeyAction::Taken;
      character = *typed;
    }
    // F5 and F9 go back to the page, which keeps the states in the browser's
    // storage (quorvane_save_state, quorvane_load_state).
    return core_.OnKey({key, down, character, repeat, alt, Seconds(), physical});
  }

  // The page was hidden or shown, lost or regained the focus.
  void Hold(PauseState::Reason reason, bool on) {
    if (reason == PauseState::kFocus) core_.SetFocus(!on);
    if (reason == PauseState::kHidden) core_.SetVisible(!on);
  }
  // The Pause key or the page's button.
  void TogglePause() { core_.TogglePause(); }

  // A game controller of the page (the Gamepad API), in the shared controller's terms.
  void PadButton(int pad, PadInput input, bool down) {
    if (live_) core_.PadButton(pad, input, down);
  }
  void PadStick(int pad, float x, float y) {
    if (live_) core_.PadStick(pad, x, y);
  }
  void PadUnplug(int pad) { core_.PadUnplug(pad); }

  void SetLayout(bool square, bool integerScale) {
    canvas_.options = LayoutOptions{square ? Aspect::Square : Aspect::FourThree, integerScale};
    std::string text = SavedSettingsText();
    text = WithSetting(text, SettingKey(&WindowSettings::aspect), AspectValue(canvas_.options.aspect));
    text = WithSetting(text, SettingKey(&WindowSettings::integerScale), YesNo(integerScale));
    js_save_settings(text.c_str());
    core_.DisplayFrame();
    if (!live_ || core_.Paused()) canvas_.Present(Tick(), core_.Paused());
  }

  void FrameDue() { core_.DisplayFrame(); }

  // The page went into fullscreen or out of it, or the browser refused to (F11,
  // the page's button or the menu's row): the menu's row shows what is so.
  void FullscreenIs(bool on) {
    Menu& menu = core_.GetMenu();
    if (!menu.IsOpen() || menu.Settings().fullscreen == on) return;
    MenuSettings shown = menu.Settings();
    shown.fullscreen = on;
    menu.SetSettings(shown);
    ShowMenu();
  }

  // The page's menu button.
  void ToggleMenu() {
    if (live_ && !core_.InReplay()) core_.ToggleMenu();
  }
  // A tap or click at (x, y) of the canvas's pixels: true when it was on a row of the open menu.
  bool PointMenu(int x, int y, bool choose) {
    if (!core_.MenuOpen()) return false;
    const int row = canvas_.MenuRowAt(x, y);
    if (row < 0) return false;
    core_.PointMenu(row, choose);
    return true;
  }

 private:
  // The menu moved, opened, closed or asks for something (the window's OnMenu,
  // with the page's ways of doing each).
  void OnMenu(const MenuRequest& r) {
    Menu& menu = core_.GetMenu();
    if (r.kind == MenuRequest::Opened) {
      menu.SetLanguage(MenuLanguage());
      menu.SetSettings({js_page_fullscreen() != 0, canvas_.options.aspect == Aspect::Square,
                        canvas_.options.integerScale, settings_.pauseOnFocusLoss, settings_.menuHint});
    }
    ShowMenu();
    switch (r.kind) {
      case MenuRequest::SaveState: js_menu_save(); break;
      case MenuRequest::LoadSlot: LoadStateSlot(SavedSlot{r.slot.number, r.slot.file}); break;
      case MenuRequest::DeleteSlot: {
        DeleteSlot(r.slot.file);  // the page's storage is what counts: it forgets the state with its picture
        js_state_deleted(r.slot.number);
        js_notice(("Deleted state " + std::to_string(r.slot.number)).c_str());
        break;
      }
      case MenuRequest::Screenshot: js_menu_screenshot(); break;
      case MenuRequest::Setting: ApplySetting(r.key, r.value); break;
      // A page can't close its tab: Quit ends the session as a closed window
      // ends the desktop's (the recording's end says so), and the page offers
      // to play again.
      case MenuRequest::Quit: RequestQuit(Ending::Window); break;
      default: break;
    }
  }

  // The menu as it is now, drawn over the picture and said in words.
  void ShowMenu() {
    const Menu& menu = core_.GetMenu();
    canvas_.menu = menu.IsOpen() ? menu.Picture() : MenuPicture{};
    const MenuPicture& shown = canvas_.menu;
    // In words: the screen, the chosen row and the footer (a slot's refusal).
    std::string words = shown.title;
    if (shown.selected >= 0 && shown.selected < static_cast<int>(shown.rows.size())) {
      // A slot's two lines (its number and date, what it holds) said as one.
      std::string row = shown.rows[static_cast<size_t>(shown.selected)];
      if (const size_t at = row.find('\n'); at != std::string::npos) {
        const size_t end = at == 0 ? std::string::npos : row.find_last_not_of(' ', at - 1);
        row = row.substr(0, end == std::string::npos ? 0 : end + 1) + ", " + row.substr(at + 1);
      }
      words += ": " + row;
    }
    if (!shown.footer.empty()) words += ". " + shown.footer;
    words = Cp437ToUtf8(words);
    js_menu_shown(menu.IsOpen() ? 1 : 0, words.c_str());
    canvas_.Present(Tick(), core_.Paused());
  }

  // A setting the menu changed: in effect at once, kept with the saved settings
  // as the page's own controls keep theirs, and shown by those controls.
  void ApplySetting(const std::string& key, const std::string& value) {
    const bool on = value == "yes";
    js_menu_setting(key.c_str(), value.c_str());  // fullscreen: the page's to ask the browser for
    if (key == "aspect" || key == "integer-scale") {
      const bool square = key == "aspect" ? value == "none" : canvas_.options.aspect == Aspect::Square;
      SetLayout(square, key == "integer-scale" ? on : canvas_.options.integerScale);
      return;
    }
    if (key == "fullscreen") return;  // not kept: a page starts in its tab
    if (key == "pause-on-focus-loss") {
      settings_.pauseOnFocusLoss = on;
      core_.SetPauseOnFocusLoss(on);
    }
    if (key == "menu-hint") settings_.menuHint = on;
    js_save_settings(WithSetting(SavedSettingsText(), key, value).c_str());
  }

  // The page's kept states for the menu, each with when it was saved, whether
  // it would load, its picture and what it holds: the slots' files and their
  // pictures written afresh from the page's storage, then read as the desktop
  // reads its own.
  static std::vector<MenuSlot> MenuSlots() {
    js_states_to_folder(PathText(StatesDirectory()).c_str());
    std::vector<MenuSlot> slots;
    for (CheckedSlot& c : CheckedStateSlots()) {
      char saved[32] = "";
      struct stat st {};
      if (stat(PathText(c.slot.file).c_str(), &st) == 0 && st.st_mtime > 0) {
        std::tm local{};
        const std::time_t when = st.st_mtime;
        if (localtime_r(&when, &local)) std::strftime(saved, sizeof saved, "%Y-%m-%d %H:%M", &local);
      }
      SlotPicture kept = ReadSlotPicture(SlotPictureFile(PathText(c.slot.file)));
      slots.push_back(
          MenuSlot{c.slot.number, c.slot.file, saved, std::move(c.refused), kept.holds, std::move(kept.picture)});
    }
    return slots;
  }

  // The page's side of a refresh (LiveCore::Refresh).
  struct RefreshHooks {
    Canvas& canvas;
    std::string& rewindLine;  // the page's note while rewinding, sent when it changes
    uint64_t tick;
    const PageChanges& kept;  // the core's rewind ring, which has this refresh's picture before it asks
    bool Present(bool paused) {
      canvas.Present(tick, paused, nullptr, &kept);
      return true;
    }
    void Sleep(double until) { platform::Sleep(until - Seconds()); }
    void Wait(double seconds) { platform::Sleep(seconds); }
    bool Stopping() const { return RestartPending(); }
    void ShowFrame(const Machine& picture, uint64_t shownTick, double secondsBack) {
      char line[48];
      std::snprintf(line, sizeof line, "Rewind: %.1f s back", secondsBack);
      if (rewindLine != line) {
        rewindLine = line;
        js_notice(line);
      }
      canvas.Present(shownTick, false, &picture);
    }
  };

  // The BIOS character a key down gives: -1 for the US table's own word, or
  // nothing at all for a layout key that typed nothing (a dead key) or typed a
  // character code page 437 lacks.
  std::optional<int> CharacterOf(KeyCode key, int codePoint, bool usWord) const {
    const KeyText kind = CharacterSource(key, usWord, GetKeyVector() == nullptr);
    if (kind == KeyText::None) return -1;
    return TypedCharacter(kind, codePoint > 0 ? UnicodeToCp437(static_cast<char32_t>(codePoint)) : -1);
  }

  bool live_;
  LiveSettings settings_;
  Canvas canvas_;
  std::deque<KeyEvent> keys_;  // for the program, at the next poll
  std::string rewindLine_;
  LiveCore core_;
  static constexpr int kRefreshesPerClockRead = 16;
  int sinceClock_ = 0;
  double lastYield_ = Seconds();
  double lastPresent_ = lastYield_;
  double replayStarted_ = 0;  // the restore replaying (Replaying)
};

// The settings text the page keeps in localStorage, in the settings file's own format.
std::string SavedSettingsText() {
  char* text = js_load_settings();
  std::string saved(text);
  std::free(text);
  return saved;
}

// The saved settings with the command line on top; the page gets them all, for
// its own controls. What applies in a tab is their layout, keys, pad, the
// pause on focus loss and the language (fullscreen can only follow a click,
// and the window's size is the page's).
LiveSettings SettingsFrom(const WindowOptions& o) {
  std::vector<std::string> warnings;
  const WindowSettings s = ResolveSettings(o, SavedSettingsText(), &warnings);
  // On stderr, which the page shows over the picture with a way back to the defaults.
  for (const std::string& w : warnings) std::fprintf(stderr, "quorvane: saved settings, %s\n", w.c_str());
  js_settings(SettingsJson(s).c_str());
  return TypedSettings(s);
}

}  // namespace

void SetScreenNamer(ScreenNamer namer) { screenNamer = namer; }

std::unique_ptr<Backend> MakeWebBackend(bool headless, const WindowOptions& options, Config& config) {
  if (!headless && !config.clock) {
    const int t = js_time_of_day();
    config.clock = TimeOfDay{static_cast<uint8_t>(t / 360000), static_cast<uint8_t>(t / 6000 % 60),
                             static_cast<uint8_t>(t / 100 % 60), static_cast<uint8_t>(t % 100)};
  }
  LiveSettings settings = SettingsFrom(options);
  if (!headless && !config.language) config.language = settings.language;
  const uint8_t language = config.language.value_or(settings.language);
  return std::make_unique<WebBackend>(!headless, std::move(settings), language);
}

}  // namespace platform

// ---- The page's calls ------------------------------------------------------------

extern "C" {

// Where the page writes the KeyboardEvent.code of the next quorvane_key call
// (ASCII, NUL-terminated): the page calls in while the program sleeps, when
// Emscripten's string helpers would wait for the program.
EMSCRIPTEN_KEEPALIVE char* quorvane_key_code() {
  static char code[64];
  return code;
}

// The numbers that cross to the page, by the names page.js reads them by, as
// JSON: the reasons of quorvane_hold and QuorvanePage.paused, and the key
// actions quorvane_key returns.
EMSCRIPTEN_KEEPALIVE const char* quorvane_names() {
  using platform::KeyAction;
  using platform::PauseState;
  auto number = [](auto value) { return std::to_string(static_cast<int>(value)); };
  static const std::string names =
      "{\"hold\":{\"key\":" + number(PauseState::kKey) + ",\"focus\":" + number(PauseState::kFocus) +
      ",\"hidden\":" + number(PauseState::kHidden) + "},\"key\":{\"leave\":" + number(KeyAction::Leave) +
      ",\"taken\":" + number(KeyAction::Taken) + ",\"fullscreen\":" + number(KeyAction::ToggleFullscreen) +
      ",\"screenshot\":" + number(KeyAction::Screenshot) + ",\"save\":" + number(KeyAction::SaveState) +
      ",\"load\":" + number(KeyAction::LoadState) + "},\"pad\":{" +
      [&] {
        std::string inputs;
        for (int i = 0; i < platform::kPadInputs; ++i)
          inputs += (i ? ",\"" : "\"") + std::string(platform::PadInputName(static_cast<platform::PadInput>(i))) +
                    "\":" + number(i);
        return inputs;
      }() +
      "}}";
  return names.c_str();
}

// A game controller's button (a platform::PadInput, names.pad) went down or up;
// its left stick moved (-1..1 each way, down and right positive); it went away.
EMSCRIPTEN_KEEPALIVE void quorvane_pad_button(int pad, int input, int down) {
  if (platform::page && input >= 0 && input < platform::kPadInputs)
    platform::page->PadButton(pad, static_cast<platform::PadInput>(input), down != 0);
}
EMSCRIPTEN_KEEPALIVE void quorvane_pad_stick(int pad, double x, double y) {
  if (platform::page) platform::page->PadStick(pad, static_cast<float>(x), static_cast<float>(y));
}
EMSCRIPTEN_KEEPALIVE void quorvane_pad_unplug(int pad) {
  if (platform::page) platform::page->PadUnplug(pad);
}

// A key event of the page: its KeyboardEvent.code (in quorvane_key_code), the code point of its
// KeyboardEvent.key when that is one character (else 0), and whether Ctrl or
// Alt (not AltGr) was held. Returns what the page does with it, a platform::KeyAction
// (names.key); Leave for keys the PC keyboard lacks.
EMSCRIPTEN_KEEPALIVE int quorvane_key(int down, int codePoint, int repeat, int ctrl, int alt) {
  const std::optional<host::KeyCode> key = platform::KeyFromDomCode(quorvane_key_code());
  if (!key || !platform::page) return static_cast<int>(platform::KeyAction::Leave);
  const platform::KeyAction action =
      platform::page->OnKey(*key, down != 0, codePoint, repeat != 0, ctrl != 0, alt != 0);
  if (action != platform::KeyAction::CancelLoad) return static_cast<int>(action);
  platform::CancelLoad();
  return static_cast<int>(platform::KeyAction::Taken);
}

// A platform::PauseState reason (names.hold): the page is hidden or shown, lost or
// regained the focus, or the player's pause toggled.
EMSCRIPTEN_KEEPALIVE void quorvane_hold(int reason, int on) {
  if (!platform::page) return;
  if (reason == platform::PauseState::kKey)
    platform::page->TogglePause();
  else
    platform::page->Hold(static_cast<platform::PauseState::Reason>(reason), on != 0);
}

// The page is in fullscreen now, or not: it went in or out, or the browser
// refused a request for it.
EMSCRIPTEN_KEEPALIVE void quorvane_fullscreen(int on) {
  if (platform::page) platform::page->FullscreenIs(on != 0);
}

// The page's menu button: opens the menu, or closes it.
EMSCRIPTEN_KEEPALIVE void quorvane_menu() {
  if (platform::page) platform::page->ToggleMenu();
}

// A tap or click at (x, y) of the canvas's pixels: on a row of the open menu
// it moves the cursor there, and with `choose` chooses the row. Returns 1 when
// it was on a row.
EMSCRIPTEN_KEEPALIVE int quorvane_menu_point(int x, int y, int choose) {
  return platform::page && platform::page->PointMenu(x, y, choose != 0) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void quorvane_layout(int square, int integerScale) {
  if (platform::page) platform::page->SetLayout(square != 0, integerScale != 0);
}

// The menus' language chosen in the page (0 Finnish, 1 English): kept with the
// saved settings for the next start, since a run's language is fixed before it starts.
EMSCRIPTEN_KEEPALIVE void quorvane_language(int language) {
  const std::string text =
      platform::WithSetting(platform::SavedSettingsText(), platform::SettingKey(&platform::WindowSettings::language),
                            platform::LanguageName(language == 1 ? 1 : 0));
  js_save_settings(text.c_str());
}

// The display began a frame (requestAnimationFrame): the next refresh presents.
EMSCRIPTEN_KEEPALIVE void quorvane_frame() {
  if (platform::page) platform::page->FrameDue();
}

// What the screen shows, as /screenshot.png.
EMSCRIPTEN_KEEPALIVE int quorvane_screenshot() { return platform::WriteScreenshot("/screenshot.png") ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE double quorvane_tick() { return static_cast<double>(host::Tick()); }

// The machine's state hash now (NUL-terminated hex), for a shared link. The
// page runs only while the program sleeps at the start of a refresh, so this is
// what the hash log says of the current tick.
EMSCRIPTEN_KEEPALIVE const char* quorvane_state_hash() { return platform::PictureHashText(); }

// The machine hash as this refresh began (NUL-terminated hex), for a shared
// link; "" when a key of this refresh has already come in.
EMSCRIPTEN_KEEPALIVE const char* quorvane_machine_hash() { return platform::MachineHashText(); }

// What the picture shows, in words (NUL-terminated UTF-8): the program's screen
// and, in text mode, the text on it.
EMSCRIPTEN_KEEPALIVE const char* quorvane_screen() {
  static std::string words;
  words = platform::screenNamer ? platform::screenNamer() : std::string("The game's picture");
  const host::Machine& m = host::GetMachine();
  if (m.mode == 3) {
    std::string lines;
    for (const auto& row : m.text) {
      std::string line;
      for (const host::TextCell& cell : row) line += static_cast<char>(cell.character);
      line.erase(line.find_last_not_of(' ') + 1);
      if (!line.empty()) lines += (lines.empty() ? "" : " / ") + line;
    }
    if (!lines.empty()) words += ": " + host::Cp437ToUtf8(lines);
  }
  return words.c_str();
}

// The session as a save state ending at the refresh under way (NUL-terminated
// text, platform::CurrentState): F5 and the page's Save state, kept by the page.
EMSCRIPTEN_KEEPALIVE const char* quorvane_save_state() {
  static std::string text;
  text = platform::CurrentState();
  return text.c_str();
}

// The picture a state saved now keeps, as the desktop keeps it beside a slot
// (EncodeSlotPicture: the thumbnail and what the run holds), for the page to
// keep with the state's text: its bytes, and their count in
// quorvane_slot_picture_size; none (0 bytes) when it could not be made.
EMSCRIPTEN_KEEPALIVE const uint8_t* quorvane_slot_picture() {
  static std::vector<uint8_t> png;
  png = platform::EncodeSlotPicture(platform::MakeThumbnail(host::GetMachine()), platform::HeldNow());
  platform::slotPictureSize = png.size();
  return png.data();
}
EMSCRIPTEN_KEEPALIVE double quorvane_slot_picture_size() { return static_cast<double>(platform::slotPictureSize); }

// Loads a state from its text (UTF-8, NUL-terminated, the page's memory),
// named `name` in the notices. Returns 1 when the program starts again on it at
// the end of this refresh, 0 when it is refused at once (the notice says why);
// a state whose hash does not come out is refused after its replay, with a notice.
EMSCRIPTEN_KEEPALIVE int quorvane_load_state(const char* text, const char* name) {
  if (!platform::page) return 0;
  return platform::LoadStateText(text, name).empty() ? 1 : 0;
}

// Before the program starts: every refresh's picture, width x height (even,
// 16..4096), goes to QuorvanePage.videoFrame, and the run stops once refresh
// `lastTick` has begun (< 0: at its own end). False for a size it can't do.
EMSCRIPTEN_KEEPALIVE int quorvane_video(int width, int height, double lastTick) {
  if (width < 16 || height < 16 || width > 4096 || height > 4096 || width % 2 != 0 || height % 2 != 0) return 0;
  platform::video.Start(width, height, lastTick < 0 ? UINT64_MAX : static_cast<uint64_t>(lastTick));
  return 1;
}

// QuorvanePage.tickReached(tick, hash) is called as refresh `tick` begins.
EMSCRIPTEN_KEEPALIVE void quorvane_watch_tick(double tick) { platform::watchedTick = static_cast<uint64_t>(tick); }

}  // extern "C"
