// live_core.h — the rules of live play that every live backend shares: the pause
// and what it holds, the frontend's own keys, the keys let go over a pause or a
// restore, the controller, the cursor's blink, when a picture goes out and the pacing.
//
// Usage: a backend keeps one LiveCore and only turns its platform's events into
// the core's calls: OnKey for every key event (by position, after the player's
// remapping, with its BIOS character), SetFocus / SetMinimized / SetVisible as
// the window or page changes, TogglePause for the page's pause button, the Pad*
// calls for a game controller, Restored when the run's restore is replayed
// (Backend::Restored), and EndOfEvents once the platform's events are taken.
// OnKey answers what the backend does with the key itself (toggle fullscreen,
// take a screenshot). Refresh(tick, hooks) does a whole refresh: it
// holds the machine while paused, presents when a picture is due, and waits for
// the refresh's real time; the hooks are the backend's present, sleep and wait.
// The clock is given to the core, seconds of any steady clock, so that tests run
// it on a clock of their own.
//
// The rules:
// - Pause (key, a pad's Start or the page's button) toggles the player's pause;
//   losing the focus or being minimised pauses too unless pauseOnFocusLoss is
//   off; a hidden page always pauses. While paused no key event reaches the
//   program and no refresh passes; the pad is held; pacing starts afresh after.
// - The frontend's keys (keypos.h HotkeyOf: Pause, Alt+Enter, F11, F12, F5, F9, F8,
//   and F1 where the backend has the menu) never reach the program, nor their
//   repeats, nor their releases, even when Alt is let go first.
// - The menu (Options::menu, menu.h): F1, or a pad's Guide (and Back, unless
//   the player gave Back a key), opens it from anywhere and closes it again.
//   While it is open the machine holds as in a pause (PauseState::kMenu), the
//   arrows, Enter and Esc (a pad's D-pad, A and B) are the menu's, and Pause,
//   F5, F9 and F8 do nothing; fullscreen and the screenshot still work. While
//   its Keys screen waits for a key (Menu::Capturing), the next key pressed,
//   by its physical key, or the next pad input, is the menu's whatever it is,
//   Esc aside, and so are its repeats and its release; a new pad mapping
//   takes effect at once, and OnKeysChanged's listener rewires the backend's
//   keyboard and saves the change. Every
//   menu key goes to OnMenu's listener with what the menu asks (MenuRequest),
//   so that the backend draws the menu anew and carries the request out. A
//   closed menu costs a flag's test per key.
// - Rewind (F8, held): the machine holds still as in the pause while the window
//   shows the kept refreshes backwards at the VGA's rate (rewind.h), stopping at
//   the oldest (back past a load too, while the run keeps the timeline the
//   load left); on release the run is restored to the refresh shown (OnRewind,
//   platform::RewindTo). The menu's Rewind (StartRewind) runs the same way without
//   a key held: Enter lets go, Esc goes back to the newest and restores
//   nothing. Only a backend whose hooks can show a kept picture (ShowFrame)
//   keeps them; elsewhere the key does nothing.
// - On resume every key the program has down that is not physically down at
//   that moment is let go for it. A key pressed during the pause was never the
//   program's: it and its repeats stay swallowed until it is released. A key
//   held across the pause stays down for the program and repeats on. Losing
//   the focus counts every key as let go, as no platform reports the releases
//   it no longer sees. A rewind held and let go without going back ends as a
//   pause does.
// - While a restore replays (Replaying, until Restored) keys are held as in the
//   pause, and the frontend's keys do nothing; Esc gives the load up (CancelLoad).
// - After a restore (a state loaded, a rewind let go, a refused load's old
//   timeline put back) the program has down what the restored timeline has
//   down (Restored), not what it was given before. The platform's events of
//   the time the replay took come at the next poll; until that poll's end the
//   restore holds keys as the pause does, and then it ends as a pause ends:
//   a key the timeline has down that is not physically down is let go for the
//   program (an up at that refresh, recorded as any live event); a key
//   physically down that the timeline has up, or pressed while the replay ran,
//   is swallowed until released; a key down in both stays down and repeats on.
//   A pad's key held then goes down as after a pause.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "host/keys.h"
#include "host/machine.h"
#include "platform/live/controls.h"
#include "platform/live/menu.h"
#include "platform/live/pacer.h"
#include "platform/live/pause.h"
#include "platform/live/rewind.h"
#include "platform/picture/screenshot.h"

namespace platform {
using namespace ::host;

// A key event of the platform.
struct LiveKey {
  KeyCode key = 0;     // by position, after the player's remapping
  bool down = false;   // false: released
  int character = -1;  // the BIOS character a key down gives; -1: the US table's word
  bool repeat = false;
  bool alt = false;      // an Alt key is held (Alt+Enter)
  double time = 0;       // when it happened, seconds of any steady clock: the pad repeats as the keyboard does
  KeyCode physical = 0;  // the key pressed, before the player's remapping; 0: `key` itself
  KeyCode Physical() const { return physical ? physical : key; }
};

// What the backend does with a key. The values are the page's too (quorvane_key).
enum class KeyAction : uint8_t {
  Leave = 0,  // not a key of the PC keyboard: the platform's own handling goes on
  Taken = 1,  // the game's or the frontend's: nothing more to do
  ToggleFullscreen = 2,
  Screenshot = 3,
  SaveState = 4,   // the run saves a state (platform::QuickSave)
  LoadState = 5,   // the run loads the newest (platform::QuickLoad)
  CancelLoad = 6,  // Esc while a load replays: the run gives it up (platform::CancelLoad)
  LeaveWatch = 7,  // Esc in a watch (Options::watch): the run ends as a closed window ends it
};

// Hooks that can show a kept picture instead of the machine's: a rewind.
template <typename Hooks>
concept ShowsKeptFrames = requires(Hooks& h, const Machine& picture, uint64_t tick, double secondsBack) {
  {h.ShowFrame(picture, tick, secondsBack)};
};

// When a picture is due.
enum class FramePacing : uint8_t {
  DosRate,        // at every refresh of the machine
  DisplayClock,   // once per display frame, counted at the display's rate (SetDisplayRate)
  DisplaySignal,  // once per display frame, as the platform signals it (DisplayFrame)
};

class LiveCore {
 public:
  using Clock = std::function<double()>;
  // Where keys for the program go (host::DeliverKey in a backend).
  using KeySink = std::function<void(KeyCode key, bool down, int character, bool repeat)>;

  struct Options {
    bool pauseOnFocusLoss = true;
    FramePacing pacing = FramePacing::DisplayClock;
    // While paused: how often the backend looks at its events, and shows the picture.
    double holdPollSeconds = 0.02;
    double holdPresentSeconds = 0.1;
    // The backend draws the window's menu: F1 and a pad's Guide open it.
    bool menu = false;
    // A watch (platform::Watching): no key or pad input of the player's reaches
    // the program; Esc answers LeaveWatch, and F9 and F8 do nothing.
    bool watch = false;
  };

  LiveCore(const Options& options, KeySink deliver, Clock now);

  // Called whenever the pause's reasons change, with the new reasons.
  void OnPauseChange(std::function<void(uint8_t reasons)> listener) { pauseListener_ = std::move(listener); }
  // Called at every key of the open menu and when it opens (MenuRequest::Opened).
  void OnMenu(std::function<void(const MenuRequest&)> listener) { menuListener_ = std::move(listener); }
  // Called when the menu's Keys screen changed the bindings, with the
  // bindings now and the settings file's lines the change wrote.
  using KeysListener = std::function<void(const KeyBindings& bindings, const std::vector<SettingLine>& lines)>;
  void OnKeysChanged(KeysListener listener) { keysListener_ = std::move(listener); }
  Menu& GetMenu() { return menu_; }
  bool MenuOpen() const { return menu_.IsOpen(); }
  void ToggleMenu();
  // A tap or a click on the open menu's row `row` (Menu::Point): the cursor
  // goes there, and with `choose` the row is chosen as by Enter.
  void PointMenu(int row, bool choose);
  void SetPauseOnFocusLoss(bool on);
  // The menu's Pacing: when a picture is due from now on.
  void SetPacing(FramePacing pacing) {
    options_.pacing = pacing;
    pacer_.Restart();
  }

  KeyAction OnKey(const LiveKey& key);
  void TogglePause();
  void SetFocus(bool focused);
  void SetMinimized(bool minimized);
  void SetVisible(bool visible);
  bool Paused() const { return pause_.Paused(); }
  uint8_t PauseReasons() const { return pause_.Reasons(); }
  // Where a rewind let go of at an earlier refresh goes: the run restored to
  // the start of refresh `tick` of timeline `line`, whose PictureHash was
  // `hash`. `line` gives the run's timeline under way, which each kept
  // picture is marked with, and `reachable` whether the run can still go
  // back to a timeline it left (platform::TimelineLine, platform::CanRewindInto): so
  // a rewind reaches back past a load. Without them every picture is on one
  // timeline, and a load starts the kept pictures afresh.
  using RewindRestore = std::function<void(uint64_t tick, uint64_t hash, uint64_t line)>;
  void OnRewind(RewindRestore restore, std::function<uint64_t()> line = {},
                std::function<bool(uint64_t)> reachable = {}) {
    restore_ = std::move(restore);
    line_ = std::move(line);
    reachable_ = std::move(reachable);
  }
  bool Rewinding() const { return rewinding_; }
  // How far back a rewind can go now, in seconds of play.
  double RewindReach() const { return static_cast<double>(ring_.Reach(reachable_)) / kRefreshesPerSecond; }
  // The menu's Rewind: as F8 held, until Enter lets go at the picture shown
  // (the run restored there) or Esc goes back to the newest, restoring nothing.
  void StartRewind();
  bool RewindLatched() const { return rewindLatched_; }
  // A restore's replay is under way (Backend::Replaying): until Restored, the
  // platform's keys are held for the program and Esc cancels the load.
  void Replaying() {
    replaying_ = true;
    pad_.Hold(true, now_());
  }
  bool InReplay() const { return replaying_; }
  // The run was restored and its replay is done: `down` are the keys the
  // restored timeline has down. The rule takes effect at the next EndOfEvents.
  void Restored(const std::set<KeyCode>& down);
  const FrameRing& Frames() const { return ring_; }

  void SetPadMapping(const PadMapping& mapping) {
    padMapping_ = mapping;
    pad_.SetMapping(mapping);
  }
  void PadButton(int pad, PadInput input, bool down);
  void PadStick(int pad, float x, float y) { pad_.Stick(pad, x, y, now_()); }
  void PadUnplug(int pad) { pad_.Unplug(pad, now_()); }
  // After each batch of the platform's events: the pad's repeat.
  void EndOfEvents();

  // The VGA text cursor: on or off at refresh `tick`.
  static bool CursorOn(uint64_t tick);
  void SetDisplayRate(double framesPerSecond) { frames_.SetRate(framesPerSecond); }
  // The display began a frame (FramePacing::DisplaySignal), or the picture must go out anyway.
  void DisplayFrame() { displayFrame_ = true; }
  // A whole refresh. `hooks` is the backend's side of it, an object with
  //   bool Present(bool paused);     shows the picture (paused: under the pause sign); false: nothing went out
  //   void Sleep(double until);      sleeps until the real time `until`
  //   void Wait(double seconds);     while paused: waits, and takes the platform's events of that time
  //   bool Stopping();               the run is ending: the pause lets go of the machine
  // and, for the rewind (ShowsKeptFrames),
  //   void ShowFrame(const Machine& picture, uint64_t tick, double secondsBack);
  // called directly, not through pointers, so that a sleep that unwinds the
  // stack (the browser's Asyncify) sees every caller.
  template <typename Hooks>
  void Refresh(uint64_t tick, Hooks& hooks) {
    // A refresh that doesn't follow the last one (a state loaded, replayed
    // flat out): pacing starts afresh from it.
    if (tick != lastTick_ + 1) pacer_.Restart();
    lastTick_ = tick;
    if constexpr (ShowsKeptFrames<Hooks>) ring_.Keep(tick, GetMachine(), line_ ? line_() : 0);
    // The picture goes out first, so that a present that waits for the
    // display's vertical blank waits in place of the sleep below.
    if (!Hold(hooks) && FrameDue(now_())) Present(hooks, false);
    const double due = pacer_.DueTime(tick, now_());
    while (now_() < due && !Paused()) hooks.Sleep(due);
    Hold(hooks);
  }

 private:
  void ChangePause(uint8_t was);
  void PressMenu(MenuInput input);
  bool CaptureKey(const LiveKey& key);
  void Answer(const MenuRequest& request);
  void ReleaseLifted();
  void HoldFocus();
  // The machine holds still here, inside a refresh, for as long as the pause
  // lasts: no logical time passes and no key reaches the program, while the
  // backend goes on answering its own keys, its focus and its closing.
  template <typename Hooks>
  bool Hold(Hooks& hooks) {
    if (!Paused() && !rewinding_) return false;
    double shown = -1e300;
    bool restored = false;
    while ((Paused() || rewinding_) && !hooks.Stopping()) {
      if constexpr (ShowsKeptFrames<Hooks>) {
        if (rewinding_) {
          restored = Rewind(hooks);
          shown = -1e300;
          continue;
        }
      }
      const double now = now_();
      if (now - shown >= options_.holdPresentSeconds) {
        hooks.Present(true);
        shown = now;
      }
      hooks.Wait(options_.holdPollSeconds);
    }
    // A restore shows the rewound picture until its replay is done.
    if (!restored) Present(hooks, false);
    return true;
  }
  // The kept frames backwards, one a refresh's time, for as long as the key is
  // held. True when the run is being restored to an earlier refresh.
  template <typename Hooks>
  bool Rewind(Hooks& hooks) {
    ring_.BeginShow();
    const double period = kRefreshSeconds;
    double next = now_();
    while (rewinding_ && !hooks.Stopping()) {
      const double now = now_();
      if (now >= next) {
        ring_.StepBack(reachable_);
        hooks.ShowFrame(ring_.Shown(), ring_.ShownTick(), static_cast<double>(ring_.ShownBack()) / kRefreshesPerSecond);
        next = std::max(next + period, now);
      }
      hooks.Wait(std::max(0.0, std::min(options_.holdPollSeconds, next - now_())));
    }
    const bool back = ring_.ShownBack() != 0 && !rewinding_ && restore_ && !std::exchange(rewindCancelled_, false);
    if (back)
      restore_(ring_.ShownTick(), ring_.ShownHash(), ring_.ShownLine());
    else if (!rewinding_ && !Paused())
      ReleaseLifted();
    ring_.EndShow(back);
    return back;
  }
  template <typename Hooks>
  void Present(Hooks& hooks, bool paused) {
    const double now = now_();
    if (hooks.Present(paused)) frames_.Presented(now);
    displayFrame_ = false;
  }
  bool FrameDue(double now) const;
  void Deliver(KeyCode key, bool down, int character, bool repeat);

  Options options_;
  KeySink deliver_;
  Clock now_;
  std::function<void(uint8_t)> pauseListener_;
  std::function<void(const MenuRequest&)> menuListener_;
  KeysListener keysListener_;
  Menu menu_;
  PadMapping padMapping_ = DefaultPadMapping();
  std::set<std::pair<int, PadInput>> padMenu_;  // pad buttons down that were the menu's
  std::optional<KeyCode> captured_;             // the physical key the Keys screen took, until its release
  RewindRestore restore_;
  std::function<uint64_t()> line_;
  std::function<bool(uint64_t)> reachable_;
  FrameRing ring_;
  bool rewinding_ = false;                                // the rewind key is held
  bool rewindLatched_ = false, rewindCancelled_ = false;  // the menu's rewind, and its Esc
  bool restoring_ = false;                                // restored; the keys are settled at the next EndOfEvents
  bool replaying_ = false;                                // a restore replays: nothing reaches the program
  PauseState pause_;
  bool focusLost_ = false, minimized_ = false;
  PadKeys pad_;
  RepeatTiming repeatTiming_;
  Pacer pacer_;
  FrameClock frames_;
  bool displayFrame_ = true;
  uint64_t lastTick_ = 0;
  std::set<KeyCode> swallowed_;     // keys down whose events the program never gets
  std::set<KeyCode> programDown_;   // keys the program has been given as down
  std::set<KeyCode> physicalDown_;  // keys down by the platform's events
};

}  // namespace platform
