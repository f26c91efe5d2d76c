// The browser backend: the canvas, pacing by Asyncify sleeps, the page's keys,
// the pause, and the page's hooks into the machine.
//
// The page (web/page.js) owns the DOM. It calls the exported quorvane_* functions
// below from its event handlers, which run only while the program sleeps inside
// a host wait; they queue keys, they never run the program. The backend calls
// the page's QuorvanePage object to show pixels and to report the end.
#include "platform/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "host/cp437.h"
#include "platform/language.h"
#include "platform/live/frame.h"
#include "platform/live/keypos.h"
#include "platform/live/pacer.h"
#include "platform/live/pause.h"
#include "platform/live/settings.h"

// ---- The page's side -----------------------------------------------------------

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
EM_JS(void, js_paused, (int reasons), { QuorvanePage.paused(reasons); });
// What holds the machine as the program starts: 2 the page lacks the focus, 4 it is hidden.
EM_JS(int, js_page_holds, (), { return (document.hasFocus() ? 0 : 2) | (document.hidden ? 4 : 0); });

namespace host {
namespace {

double Seconds() { return emscripten_get_now() / 1000.0; }

// Gives the browser its event loop back for `seconds` (at least one turn of it).
void Sleep(double seconds) { emscripten_sleep(static_cast<unsigned>(std::max(0.0, std::ceil(seconds * 1000)))); }

// The VGA text cursor blinks every 8 refreshes.
constexpr uint64_t kCursorBlinkTicks = 8;

// The machine's picture in the page's canvas, at the canvas's device pixels.
class Canvas {
 public:
  LayoutOptions options;

  void Present(uint64_t tick, bool paused) {
    int width = 0, height = 0;
    if (emscripten_get_canvas_element_size("#screen", &width, &height) != EMSCRIPTEN_RESULT_SUCCESS) return;
    if (width <= 0 || height <= 0) return;
    if (width != width_ || height != height_) {
      width_ = width, height_ = height;
      pixels_.assign(static_cast<size_t>(width) * height, 0);
      frame_.Invalidate();  // a resized canvas is blank
    }
    const bool cursorOn = (tick / kCursorBlinkTicks) % 2 == 0;
    const std::vector<Rect> changed =
        frame_.Render(GetMachine(), cursorOn, paused, pixels_.data(), width, width, height, options);
    if (changed.empty()) return;
    rects_.clear();
    for (const Rect& r : changed) rects_.insert(rects_.end(), {r.x, r.y, r.w, r.h});
    js_present(pixels_.data(), width, height, rects_.data(), static_cast<int>(changed.size()));
  }
  void Invalidate() { frame_.Invalidate(); }

 private:
  FrameRenderer frame_{kAbgr8888};  // bytes R, G, B, A: a canvas's ImageData
  std::vector<uint32_t> pixels_;
  std::vector<int> rects_;
  int width_ = 0, height_ = 0;
};

struct KeyEvent {
  KeyCode key;
  bool down;
  int character;
  bool repeat;
};

// The saved settings that apply in a tab (fullscreen can only follow a click,
// and the window's size is the page's).
struct PageSettings {
  LayoutOptions layout;
  KeyRemap keys;
  bool pauseOnFocusLoss = true;
  uint8_t language = 0;  // the saved one, for a run that names none
};

std::string SavedSettingsText();

class WebBackend;
WebBackend* page = nullptr;  // the backend the page's calls reach

class WebBackend final : public Backend {
 public:
  WebBackend(bool live, const PageSettings& settings) : live_(live), settings_(settings) {
    canvas_.options = settings.layout;
    page = this;
    if (live_) {
      const int holds = js_page_holds();
      pause_.Hold(PauseState::kFocus, settings_.pauseOnFocusLoss && (holds & PauseState::kFocus) != 0);
      pause_.Hold(PauseState::kHidden, (holds & PauseState::kHidden) != 0);
      js_paused(pause_.Reasons());
    }
  }
  ~WebBackend() override { page = nullptr; }

  bool Live() const override { return live_; }

  void Poll() override {
    while (!keys_.empty()) {
      const KeyEvent e = keys_.front();
      keys_.pop_front();
      if (e.down)
        held_.insert(e.key);
      else
        held_.erase(e.key);
      DeliverKey(e.key, e.down, e.character, e.repeat);
    }
  }

  void Refresh(uint64_t tick) override {
    if (!live_) {
      // Flat out, but the page stays alive: every 100 ms of work one turn of
      // the browser's event loop, and twice a second the picture as it is.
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
    if (pause_.Paused()) HoldMachine(tick);
    if (frameDue_) {
      canvas_.Present(tick, false);
      frameDue_ = false;
    }
    const double due = pacer_.DueTime(tick, Seconds());
    while (Seconds() < due && !pause_.Paused()) Sleep(due - Seconds());
    if (pause_.Paused()) HoldMachine(tick);
  }

  void Shutdown(int code, std::string_view message) override {
    canvas_.Invalidate();
    canvas_.Present(Tick(), false);
    js_exited(code);
  }

  // ---- What the page calls ----

  // A key of the page. Returns what the page should do with the browser's own
  // handling of it: 0 leave it, 1 the game took it, 2 toggle fullscreen, 3 a screenshot.
  int OnKey(KeyCode physical, bool down, int codePoint, bool repeat, bool ctrl, bool alt) {
    // A key wired to another is that key everywhere, with the US layout's character.
    const KeyCode key = settings_.keys.Apply(physical);
    const bool usWord = ctrl || alt || settings_.keys.Remapped(physical);
    const Hotkey hotkey = HotkeyOf(key, alt);
    if (down && (hotkey != Hotkey::None || swallowed_.count(key))) {
      swallowed_.insert(key);
      if (repeat) return 1;
      if (hotkey == Hotkey::Pause) TogglePause();
      return hotkey == Hotkey::ToggleFullscreen ? 2 : hotkey == Hotkey::Screenshot ? 3 : 1;
    }
    if (!down && swallowed_.erase(key)) return 1;
    if (!live_ || pause_.Paused()) return 1;  // held: the program gets nothing
    if (!down) {
      keys_.push_back({key, false, -1, false});
      return 1;
    }
    const std::optional<int> character = CharacterOf(key, codePoint, usWord);
    if (character) keys_.push_back({key, true, *character, repeat});
    return 1;
  }

  // The page was hidden or shown, lost or regained the focus.
  void Hold(PauseState::Reason reason, bool on) {
    if (reason == PauseState::kFocus && !settings_.pauseOnFocusLoss) return;
    const uint8_t was = pause_.Reasons();
    pause_.Hold(reason, on);
    if (pause_.Reasons() != was) js_paused(pause_.Reasons());
  }
  // The Pause key or the page's button.
  void TogglePause() {
    pause_.Toggle();
    js_paused(pause_.Reasons());
  }

  void SetLayout(bool square, bool integerScale) {
    canvas_.options = LayoutOptions{square ? Aspect::Square : Aspect::FourThree, integerScale};
    std::string text = SavedSettingsText();
    text = WithSetting(text, "aspect", square ? "none" : "4:3");
    text = WithSetting(text, "integer-scale", integerScale ? "yes" : "no");
    js_save_settings(text.c_str());
    frameDue_ = true;
    if (!live_ || pause_.Paused()) canvas_.Present(Tick(), pause_.Paused());
  }

  void FrameDue() { frameDue_ = true; }

 private:
  // The BIOS character a key down gives: -1 for the US table's own word, or
  // nothing at all for a layout key that typed nothing (a dead key) or typed a
  // character code page 437 lacks.
  std::optional<int> CharacterOf(KeyCode key, int codePoint, bool usWord) const {
    const KeyText kind = TextKindOf(key);
    // Ctrl and Alt make the BIOS's own words, as does a rewired key; a
    // program's key handler wants no characters.
    if (kind == KeyText::None || usWord || GetKeyVector() != nullptr) return -1;
    const int cp437 = codePoint > 0 ? UnicodeToCp437(static_cast<char32_t>(codePoint)) : -1;
    if (kind == KeyText::Keypad) return cp437 >= 0 ? cp437 : 0;  // NumLock off: character 00h
    if (cp437 < 0) return std::nullopt;
    return cp437;
  }

  // The machine stands still until the pause ends: no refresh passes, the
  // picture shows the pause sign, and the clock starts anew after it.
  void HoldMachine(uint64_t tick) {
    canvas_.Present(tick, true);
    while (pause_.Paused()) {
      Sleep(0.05);
      canvas_.Present(tick, true);
    }
    // Keys let go while the machine stood still reach the program now; the
    // player presses again what is still held.
    keys_.clear();
    for (KeyCode key : held_) keys_.push_back({key, false, -1, false});
    canvas_.Present(tick, false);
    pacer_.Restart();
  }

  bool live_;
  PageSettings settings_;
  Canvas canvas_;
  Pacer pacer_;
  PauseState pause_;
  std::deque<KeyEvent> keys_;
  std::set<KeyCode> swallowed_;  // hotkeys whose keys are still down
  std::set<KeyCode> held_;       // keys the program has seen go down and not up
  bool frameDue_ = true;         // the display showed a frame since the last present
  double lastYield_ = Seconds();
  double lastPresent_ = lastYield_;
};

// The settings text the page keeps in localStorage, in the settings file's own format.
std::string SavedSettingsText() {
  char* text = js_load_settings();
  std::string saved(text);
  std::free(text);
  return saved;
}

// What of the saved settings applies in a tab, with the command line on top.
PageSettings SettingsFrom(const WindowOptions& o) {
  std::vector<std::string> warnings;
  const WindowSettings saved = ParseSettings(SavedSettingsText(), &warnings);
  for (const std::string& w : warnings) emscripten_console_warn(("quorvane: saved settings, " + w).c_str());
  PageSettings settings;
  const std::string aspect = o.aspect.value_or(saved.aspect);
  settings.layout.aspect = aspect == "none" ? Aspect::Square : Aspect::FourThree;
  settings.layout.integerScale = o.integerScale.value_or(saved.integerScale);
  settings.keys = saved.keys;
  settings.pauseOnFocusLoss = saved.pauseOnFocusLoss;
  settings.language = saved.language;
  return settings;
}

}  // namespace

std::unique_ptr<Backend> MakeWebBackend(bool headless, const WindowOptions& options, Config& config) {
  if (!headless && !config.clock) {
    const int t = js_time_of_day();
    config.clock = TimeOfDay{static_cast<uint8_t>(t / 360000), static_cast<uint8_t>(t / 6000 % 60),
                             static_cast<uint8_t>(t / 100 % 60), static_cast<uint8_t>(t % 100)};
  }
  PageSettings settings = SettingsFrom(options);
  if (!headless && !config.language) config.language = settings.language;
  return std::make_unique<WebBackend>(!headless, std::move(settings));
}

}  // namespace host

// ---- The page's calls ------------------------------------------------------------

extern "C" {

// Where the page writes the KeyboardEvent.code of the next quorvane_key call
// (ASCII, NUL-terminated): the page calls in while the program sleeps, when
// Emscripten's string helpers would wait for the program.
EMSCRIPTEN_KEEPALIVE char* quorvane_key_code() {
  static char code[64];
  return code;
}

// A key event of the page: its KeyboardEvent.code (in quorvane_key_code), the code point of its
// KeyboardEvent.key when that is one character (else 0), and whether Ctrl or
// Alt (not AltGr) was held. Returns what the page does with it (WebBackend::OnKey);
// 0 for keys the PC keyboard lacks.
EMSCRIPTEN_KEEPALIVE int quorvane_key(int down, int codePoint, int repeat, int ctrl, int alt) {
  const std::optional<host::KeyCode> key = host::KeyFromDomCode(quorvane_key_code());
  if (!key || !host::page) return 0;
  return host::page->OnKey(*key, down != 0, codePoint, repeat != 0, ctrl != 0, alt != 0);
}

// The page is hidden (reason 4), lost the focus (2), or the player's pause (1) toggled.
EMSCRIPTEN_KEEPALIVE void quorvane_hold(int reason, int on) {
  if (!host::page) return;
  if (reason == host::PauseState::kKey)
    host::page->TogglePause();
  else
    host::page->Hold(static_cast<host::PauseState::Reason>(reason), on != 0);
}

EMSCRIPTEN_KEEPALIVE void quorvane_layout(int square, int integerScale) {
  if (host::page) host::page->SetLayout(square != 0, integerScale != 0);
}

// The menus' language chosen in the page (0 Finnish, 1 English): kept with the
// saved settings for the next start, since a run's language is fixed before it starts.
EMSCRIPTEN_KEEPALIVE void quorvane_language(int language) {
  const std::string text =
      host::WithSetting(host::SavedSettingsText(), "language", host::LanguageName(language == 1 ? 1 : 0));
  js_save_settings(text.c_str());
}

// The display began a frame (requestAnimationFrame): the next refresh presents.
EMSCRIPTEN_KEEPALIVE void quorvane_frame() {
  if (host::page) host::page->FrameDue();
}

// What the screen shows, as /screenshot.png.
EMSCRIPTEN_KEEPALIVE int quorvane_screenshot() { return host::WriteScreenshot("/screenshot.png") ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE double quorvane_tick() { return static_cast<double>(host::Tick()); }

}  // extern "C"
