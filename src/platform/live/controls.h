// controls.h — the player's own controls, for every live backend: keys rewired
// to other keys, and a game controller played as keys of the PC keyboard.
//
// Usage: a backend looks every key up in the player's KeyRemap before anything
// else, so a remapped key is the other key everywhere (menus, play, the frontend's
// own keys). A PadKeys turns a controller's buttons, D-pad and stick into key
// events in the keyboard's own terms: Button() and Stick() as the controller
// reports them, Unplug() when it goes, and Advance(now) once per poll for the
// typematic repeat of the last key held. Times are seconds of any steady clock.
// While Hold(true) no key goes out; on Hold(false) the keys are brought in line
// with what is held at that moment. A RepeatTiming learns the delay and rate of
// the window's own key repeat from the keyboard's repeated key-downs, so that
// the pad repeats like the keyboard does.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "host/keys.h"

namespace platform {
using namespace ::host;

// Physical keys wired to other keys: each delivers its target's scan code and
// the character a US layout gives the target. Keys not named are themselves.
class KeyRemap {
 public:
  void Set(KeyCode physical, KeyCode delivered);
  KeyCode Apply(KeyCode physical) const;
  bool Remapped(KeyCode physical) const { return map_.count(physical) != 0; }
  // Every key wired to another, by the physical key.
  const std::map<KeyCode, KeyCode>& Wired() const { return map_; }
  bool operator==(const KeyRemap&) const = default;

 private:
  std::map<KeyCode, KeyCode> map_;
};

// A controller's inputs, by the positions of the common layout (A at the
// bottom of the four face buttons). The D-pad and the left stick share the
// four directions.
enum class PadInput : uint8_t {
  A,
  B,
  X,
  Y,
  Back,
  Guide,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  Up,
  Down,
  Left,
  Right,
};
inline constexpr int kPadInputs = 15;

// What an input does: nothing, a key of the PC keyboard, or the frontend's pause.
struct PadAction {
  enum Kind : uint8_t { None, Key, Pause };
  Kind kind = None;
  KeyCode key = 0;
  bool operator==(const PadAction&) const = default;
};
using PadMapping = std::array<PadAction, kPadInputs>;

// D-pad and stick to the grey arrows, A to Enter, B to Esc, X and Y to Space,
// Start to the pause; Back and the rest do nothing.
PadMapping DefaultPadMapping();
// "a", "start", "left-shoulder", "up", … as the settings file names them.
std::optional<PadInput> FindPadInput(std::string_view name);
std::string_view PadInputName(PadInput input);
// A key name of the input scripts, "pause" or "none".
std::optional<PadAction> ParsePadAction(std::string_view text);

// The stick's dead zone: a direction comes on past kStickOn of the full throw
// and goes off again only below kStickOff, so a stick resting near the
// threshold does not chatter.
inline constexpr float kStickOn = 0.5f;
inline constexpr float kStickOff = 0.3f;

class PadKeys {
 public:
  using Sink = std::function<void(KeyCode key, bool down, bool repeat)>;
  PadKeys(Sink sink, std::function<void()> pause);

  void SetMapping(const PadMapping& mapping) { mapping_ = mapping; }
  void SetRepeat(double delay, double interval) { delay_ = delay, interval_ = interval; }

  void Button(int pad, PadInput input, bool down, double now);
  // The left stick, each axis -1..1 (x to the right, y downwards).
  void Stick(int pad, float x, float y, double now);
  void Unplug(int pad, double now);
  void Advance(double now);
  void Hold(bool held, double now);
  // The run was restored with `down` the keys its timeline has down: the pad
  // has given the program those of them it holds and nothing else.
  void Restored(const std::set<KeyCode>& down);
  bool Gives(KeyCode key) const { return down_.count(key) != 0; }

 private:
  struct Axis {
    int direction = 0;  // -1, 0 or +1
  };
  void Set(int pad, int source, PadInput input, bool on, double now);
  void StickAxis(int pad, int source, float value, PadInput negative, PadInput positive, double now);
  void Sync(double now);

  Sink sink_;
  std::function<void()> pause_;
  PadMapping mapping_ = DefaultPadMapping();
  double delay_ = 0.5, interval_ = 1.0 / 30;
  bool held_ = false;
  std::map<std::pair<int, int>, KeyCode> wanted_;  // (pad, source) -> the key it holds down
  std::map<std::pair<int, int>, int> stick_;       // (pad, axis) -> -1, 0, +1
  std::set<KeyCode> down_;                         // keys the program has been given as down
  std::optional<KeyCode> repeating_;
  double nextRepeat_ = 0;
};

// The delay before a held key repeats and the time between repeats, as the
// window system does them, learnt from the keyboard's own repeats.
class RepeatTiming {
 public:
  static constexpr double kDefaultDelay = 0.5, kDefaultInterval = 1.0 / 30;
  void KeyDown(int key, bool repeat, double now);
  void KeyUp(int key);
  double Delay() const { return delay_; }
  double Interval() const { return interval_; }

 private:
  int key_ = -1;
  int repeats_ = 0;
  double last_ = 0;
  double delay_ = kDefaultDelay, interval_ = kDefaultInterval;
};

}  // namespace platform
