#include "platform/live/live_core.h"

#include <optional>
#include <utility>
#include <vector>

#include "platform/live/keypos.h"

namespace platform {
using namespace ::host;
namespace {

// The VGA text cursor blinks every 8 refreshes.
constexpr uint64_t kCursorBlinkTicks = 8;

}  // namespace

LiveCore::LiveCore(const Options& options, KeySink deliver, Clock now)
    : options_(options),
      // A watch plays the recording alone: the keys, the pad and the releases
      // after a pause are the player's, and go nowhere.
      deliver_(options.watch ? KeySink([](KeyCode, bool, int, bool) {}) : std::move(deliver)),
      now_(std::move(now)),
      pad_([this](KeyCode key, bool down, bool repeat) { deliver_(key, down, -1, repeat); },
           [this] { TogglePause(); }) {}

bool LiveCore::CursorOn(uint64_t tick) { return (tick / kCursorBlinkTicks) % 2 == 0; }

void LiveCore::Deliver(KeyCode key, bool down, int character, bool repeat) {
  if (down)
    programDown_.insert(key);
  else
    programDown_.erase(key);
  deliver_(key, down, character, repeat);
}

// The Keys screen's key: taken with its repeats and its release, which the
// program never sees, whatever the key delivers once rebound. A press again
// without a release in between (the Pause key sends none) is a key of its own.
bool LiveCore::CaptureKey(const LiveKey& e) {
  if (captured_ && e.Physical() == *captured_) {
    if (!e.down) captured_.reset();
    if (!e.down || e.repeat) return true;
    captured_.reset();
  }
  if (!menu_.Capturing() || !e.down || e.repeat || e.key == keys::Esc) return false;
  captured_ = e.Physical();
  Answer(menu_.CaptureKey(e.Physical(), e.key));
  return true;
}

KeyAction LiveCore::OnKey(const LiveKey& e) {
  if (CaptureKey(e)) return KeyAction::Taken;
  if (e.down) {
    repeatTiming_.KeyDown(e.key, e.repeat, e.time);
    pad_.SetRepeat(repeatTiming_.Delay(), repeatTiming_.Interval());
    physicalDown_.insert(e.key);
  } else {
    repeatTiming_.KeyUp(e.key);
    physicalDown_.erase(e.key);
  }
  // Alt is the platform's Alt, or a key the player wired to one (the
  // platform's modifiers know nothing of the wiring).
  const bool alt = e.alt || physicalDown_.count(keys::LAlt) || physicalDown_.count(keys::RAlt);
  // The menu's rewind: Enter lets go at the picture shown, Esc goes back to the newest.
  if (rewindLatched_ && e.down && !e.repeat && (e.key == keys::Enter || e.key == keys::KpEnter || e.key == keys::Esc)) {
    swallowed_.insert(e.key);
    rewindCancelled_ = e.key == keys::Esc;
    rewindLatched_ = rewinding_ = false;
    return KeyAction::Taken;
  }
  Hotkey hotkey = HotkeyOf(e.key, alt);
  if (hotkey == Hotkey::Menu && !options_.menu) hotkey = Hotkey::None;
  if (options_.watch) {
    // A load or a rewind would leave the recording; Esc leaves the watch.
    if (hotkey == Hotkey::LoadState || hotkey == Hotkey::Rewind) hotkey = Hotkey::None;
    if (hotkey == Hotkey::None && e.key == keys::Esc) {
      if (!e.down) return KeyAction::Taken;
      return e.repeat ? KeyAction::Taken : KeyAction::LeaveWatch;
    }
  }
  if (menu_.IsOpen()) {
    // The menu's own keys, and the frontend's that would move the machine, are swallowed.
    if (hotkey == Hotkey::Pause || hotkey == Hotkey::SaveState || hotkey == Hotkey::LoadState ||
        hotkey == Hotkey::Rewind)
      hotkey = Hotkey::None;
    std::optional<MenuInput> input;
    if (hotkey == Hotkey::None) switch (e.key) {
        case keys::Up: input = MenuInput::Up; break;
        case keys::Down: input = MenuInput::Down; break;
        case keys::Left: input = MenuInput::Left; break;
        case keys::Right: input = MenuInput::Right; break;
        case keys::Enter:
        case keys::KpEnter: input = MenuInput::Enter; break;
        case keys::Esc: input = MenuInput::Back; break;
        default: break;
      }
    if (input && e.down) {
      swallowed_.insert(e.key);
      // The arrows repeat as they are held; a held Enter or Esc chooses once.
      if (!e.repeat || *input == MenuInput::Up || *input == MenuInput::Down) PressMenu(*input);
      return KeyAction::Taken;
    }
  }
  // Held while there is something to go back to.
  if (hotkey == Hotkey::Rewind && (!e.down || !e.repeat)) {
    rewinding_ = e.down && !ring_.Empty() && !replaying_;
    rewindLatched_ = false;
  }
  // The load under way is given up; the key is never the program's.
  if (replaying_ && e.down && !e.repeat && e.key == keys::Esc && !swallowed_.count(e.key)) {
    swallowed_.insert(e.key);
    return KeyAction::CancelLoad;
  }
  if (e.down && (hotkey != Hotkey::None || swallowed_.count(e.key))) {
    swallowed_.insert(e.key);
    // A save, a load or a screenshot of a timeline half replayed would be of no refresh of the game's.
    if (e.repeat || replaying_) return KeyAction::Taken;
    switch (hotkey) {
      case Hotkey::Pause: TogglePause(); return KeyAction::Taken;
      case Hotkey::ToggleFullscreen: return KeyAction::ToggleFullscreen;
      case Hotkey::Screenshot: return KeyAction::Screenshot;
      case Hotkey::SaveState: return KeyAction::SaveState;
      case Hotkey::LoadState: return KeyAction::LoadState;
      case Hotkey::Rewind: return KeyAction::Taken;
      case Hotkey::Menu: ToggleMenu(); return KeyAction::Taken;
      case Hotkey::None: return KeyAction::Taken;
    }
  }
  if (!e.down && swallowed_.erase(e.key)) return KeyAction::Taken;
  if (Paused() || rewinding_ || restoring_ || replaying_) {
    // Pressed now, it was never the program's; held from before, it still is.
    if (e.down && !programDown_.count(e.key)) swallowed_.insert(e.key);
    return KeyAction::Taken;
  }
  Deliver(e.key, e.down, e.character, e.repeat);
  return KeyAction::Taken;
}

void LiveCore::ChangePause(uint8_t was) {
  if (was == pause_.Reasons()) return;
  const bool paused = Paused();
  if (paused != (was != 0)) {
    if (paused) {
      pad_.Hold(true, now_());
    } else {
      ReleaseLifted();
      pad_.Hold(false, now_());
      // The real clock went on; the logical one did not. Pacing starts afresh
      // rather than running refreshes back to back to catch up.
      pacer_.Restart();
    }
  }
  if (pauseListener_) pauseListener_(pause_.Reasons());
}

// The one rule for keys over a pause: what the program has down and the
// keyboard no longer has is let go for it now.
void LiveCore::ReleaseLifted() {
  std::vector<KeyCode> released;
  for (KeyCode key : programDown_)
    if (!physicalDown_.count(key)) released.push_back(key);
  for (KeyCode key : released) Deliver(key, false, -1, false);
}

void LiveCore::StartRewind() {
  if (menu_.IsOpen() || ring_.Empty() || replaying_) return;
  rewinding_ = rewindLatched_ = true;
  rewindCancelled_ = false;
}

void LiveCore::ToggleMenu() {
  const uint8_t was = pause_.Reasons();
  if (menu_.IsOpen()) {
    menu_.Close();
  } else {
    rewinding_ = rewindLatched_ = false;
    menu_.Open();
  }
  pause_.Hold(PauseState::kMenu, menu_.IsOpen());
  ChangePause(was);
  if (menuListener_) menuListener_(MenuRequest{menu_.IsOpen() ? MenuRequest::Opened : MenuRequest::Close});
}

void LiveCore::PressMenu(MenuInput input) {
  const uint8_t was = pause_.Reasons();
  const MenuRequest request = menu_.Press(input);
  // A choice that goes on with the game has closed the menu: the game goes on
  // before the request is carried out, so a save is of this refresh and a
  // load replaces a running timeline.
  pause_.Hold(PauseState::kMenu, menu_.IsOpen());
  ChangePause(was);
  Answer(request);
}

void LiveCore::Answer(const MenuRequest& request) {
  if (request.kind == MenuRequest::Keys) {
    SetPadMapping(menu_.Keys().Bindings().pad);
    if (keysListener_) keysListener_(menu_.Keys().Bindings(), request.lines);
  }
  if (menuListener_) menuListener_(request);
}

void LiveCore::PointMenu(int row, bool choose) {
  if (!menu_.IsOpen() || !menu_.Point(row)) return;
  if (choose)
    PressMenu(MenuInput::Enter);
  else if (menuListener_)
    menuListener_(MenuRequest{});
}

void LiveCore::PadButton(int pad, PadInput input, bool down) {
  if (options_.menu) {
    const std::pair<int, PadInput> button{pad, input};
    if (!down && padMenu_.erase(button)) return;
    // The Keys screen takes any input but Guide, which still closes the menu.
    if (down && menu_.Capturing() && input != PadInput::Guide) {
      padMenu_.insert(button);
      Answer(menu_.CapturePad(input));
      return;
    }
    const bool opens = input == PadInput::Guide ||
                       (input == PadInput::Back && padMapping_[static_cast<size_t>(input)].kind == PadAction::None);
    std::optional<MenuInput> menuInput;
    if (menu_.IsOpen()) switch (input) {
        case PadInput::Up: menuInput = MenuInput::Up; break;
        case PadInput::Down: menuInput = MenuInput::Down; break;
        case PadInput::Left: menuInput = MenuInput::Left; break;
        case PadInput::Right: menuInput = MenuInput::Right; break;
        case PadInput::A: menuInput = MenuInput::Enter; break;
        case PadInput::B: menuInput = MenuInput::Back; break;
        default: break;
      }
    if (down && (opens || menuInput)) {
      // Its release is the menu's too, and the pad never learns of it: a
      // button held as the menu closes does not press its key for the game.
      padMenu_.insert(button);
      if (opens)
        ToggleMenu();
      else
        PressMenu(*menuInput);
      return;
    }
    if (menu_.IsOpen()) return;  // the pad's other buttons wait as in a pause
  }
  pad_.Button(pad, input, down, now_());
}

void LiveCore::SetPauseOnFocusLoss(bool on) {
  options_.pauseOnFocusLoss = on;
  HoldFocus();
}

void LiveCore::TogglePause() {
  if (menu_.IsOpen()) return;  // the menu holds the game until it closes
  const uint8_t was = pause_.Reasons();
  pause_.Toggle();
  ChangePause(was);
}

void LiveCore::HoldFocus() {
  const uint8_t was = pause_.Reasons();
  pause_.Hold(PauseState::kFocus, options_.pauseOnFocusLoss && (focusLost_ || minimized_));
  ChangePause(was);
}

void LiveCore::SetFocus(bool focused) {
  focusLost_ = !focused;
  if (!focused) {
    physicalDown_.clear();
    rewinding_ = rewindLatched_ = false;  // its release will not be seen
  }
  HoldFocus();
  if (!focused && !Paused()) ReleaseLifted();
}

void LiveCore::SetMinimized(bool minimized) {
  minimized_ = minimized;
  HoldFocus();
}

void LiveCore::SetVisible(bool visible) {
  const uint8_t was = pause_.Reasons();
  pause_.Hold(PauseState::kHidden, !visible);
  ChangePause(was);
}

void LiveCore::Restored(const std::set<KeyCode>& down) {
  replaying_ = false;
  restoring_ = true;
  pad_.Hold(true, now_());
  // The pad's keys the timeline has down stay the pad's; the rest are the keyboard's.
  pad_.Restored(down);
  programDown_.clear();
  for (KeyCode key : down)
    if (!pad_.Gives(key)) programDown_.insert(key);
  // Down now and up in the timeline: as if pressed during a pause. Down in
  // both: the program's again, even if it was swallowed before.
  for (KeyCode key : physicalDown_)
    if (!down.count(key)) swallowed_.insert(key);
  for (KeyCode key : down) swallowed_.erase(key);
}

void LiveCore::EndOfEvents() {
  if (restoring_ && !Paused() && !rewinding_) {
    restoring_ = false;
    ReleaseLifted();
    pad_.Hold(false, now_());
  }
  pad_.Advance(now_());
}

bool LiveCore::FrameDue(double now) const {
  switch (options_.pacing) {
    case FramePacing::DosRate: return true;
    case FramePacing::DisplayClock: return frames_.Due(now);
    case FramePacing::DisplaySignal: return displayFrame_;
  }
  return true;
}

}  // namespace platform
