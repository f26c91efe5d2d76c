/*
 * Turns pad buttons and stick positions into key events, and looks up the player's rewired keys.
 * Each button or stick axis records the key it wants in wanted_; Sync compares that with down_,
 * the keys already given out, and sends just the differences to the sink. Advance adds repeats for
 * the newest key. While held, wanted_ keeps changing but nothing is sent until Hold(false) runs
 * Sync. RepeatTiming stands apart and measures the keyboard's repeats.
 */
#include "platform/live/controls.h"

#include <algorithm>
#include <cctype>

namespace platform {
using namespace ::host;
namespace {

// Indexed by PadInput's value in both directions, so the order must match the enum.
constexpr std::string_view kPadInputNames[kPadInputs] = {
    "a",
    "b",
    "x",
    "y",
    "back",
    "guide",
    "start",
    "left-stick",
    "right-stick",
    "left-shoulder",
    "right-shoulder",
    "up",
    "down",
    "left",
    "right",
};

// Sources of a pad's held keys besides its buttons (which are their PadInput).
constexpr int kStickX = 100, kStickY = 101;

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: tolower is undefined for a negative char other than EOF.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

void KeyRemap::Set(KeyCode physical, KeyCode delivered) {
  if (physical == delivered)
    map_.erase(physical);
  else
    map_[physical] = delivered;
}

KeyCode KeyRemap::Apply(KeyCode physical) const {
  // A single lookup, never a chain: with A wired to B and B to A, the two keys simply swap.
  const auto it = map_.find(physical);
  return it == map_.end() ? physical : it->second;
}

PadMapping DefaultPadMapping() {
  PadMapping m{};
  auto key = [&](PadInput input, KeyCode k) { m[static_cast<int>(input)] = PadAction{PadAction::Key, k}; };
  key(PadInput::Up, keys::Up);
  key(PadInput::Down, keys::Down);
  key(PadInput::Left, keys::Left);
  key(PadInput::Right, keys::Right);
  key(PadInput::A, keys::Enter);
  key(PadInput::B, keys::Esc);
  key(PadInput::X, keys::Space);  // the title waits for any key
  key(PadInput::Y, keys::Space);
  m[static_cast<int>(PadInput::Start)] = PadAction{PadAction::Pause, 0};
  return m;
}

std::optional<PadInput> FindPadInput(std::string_view name) {
  for (int i = 0; i < kPadInputs; ++i)
    if (SameName(kPadInputNames[i], name)) return static_cast<PadInput>(i);
  return std::nullopt;
}

std::string_view PadInputName(PadInput input) { return kPadInputNames[static_cast<int>(input)]; }

std::optional<PadAction> ParsePadAction(std::string_view text) {
  if (SameName(text, "none")) return PadAction{};
  // The Pause key is the frontend's pause too, so both spellings mean the same.
  if (SameName(text, "pause")) return PadAction{PadAction::Pause, 0};
  if (std::optional<KeyCode> key = FindKey(text)) return PadAction{PadAction::Key, *key};
  return std::nullopt;
}

PadKeys::PadKeys(Sink sink, std::function<void()> pause) : sink_(std::move(sink)), pause_(std::move(pause)) {}

void PadKeys::Set(int pad, int source, PadInput input, bool on, double now) {
  const std::pair<int, int> id{pad, source};
  // Dropping the source's old key without consulting the mapping means a release still works when
  // the mapping changed during the press.
  wanted_.erase(id);
  if (on) {
    const PadAction& action = mapping_[static_cast<int>(input)];
    if (action.kind == PadAction::Key) wanted_[id] = action.key;
    // The pause answers the press itself, even while the machine is held.
    if (action.kind == PadAction::Pause && pause_) pause_();
  }
  Sync(now);
}

void PadKeys::Button(int pad, PadInput input, bool down, double now) {
  Set(pad, static_cast<int>(input), input, down, now);
}

void PadKeys::StickAxis(int pad, int source, float value, PadInput negative, PadInput positive, double now) {
  int& direction = stick_[{pad, source}];
  // From rest, 0.4 does nothing and 0.5 switches on; back at 0.4 it stays on, and 0.29 switches it
  // off. A jump from 1 to -0.8 passes through 0 and reaches -1 within this one call, and Set then
  // replaces the old key with the opposite one.
  int next = direction;
  if (direction != 0 && value * static_cast<float>(direction) < kStickOff) next = 0;
  if (next == 0 && value >= kStickOn) next = 1;
  if (next == 0 && value <= -kStickOn) next = -1;
  if (next == direction) return;
  direction = next;
  Set(pad, source, next < 0 ? negative : positive, next != 0, now);
}

void PadKeys::Stick(int pad, float x, float y, double now) {
  StickAxis(pad, kStickX, x, PadInput::Left, PadInput::Right, now);
  StickAxis(pad, kStickY, y, PadInput::Up, PadInput::Down, now);
}

void PadKeys::Unplug(int pad, double now) {
  // Keys that another pad also holds survive, because Sync looks at what remains in wanted_.
  std::erase_if(wanted_, [pad](const auto& entry) { return entry.first.first == pad; });
  std::erase_if(stick_, [pad](const auto& entry) { return entry.first.first == pad; });
  Sync(now);
}

void PadKeys::Sync(double now) {
  if (held_) return;
  // A set merges sources: if D-pad and stick both hold Up, the program sees one press, and one
  // release when the last lets go.
  std::set<KeyCode> wanted;
  for (const auto& [id, key] : wanted_) wanted.insert(key);
  for (auto it = down_.begin(); it != down_.end();) {
    if (wanted.count(*it)) {
      ++it;
      continue;
    }
    const KeyCode key = *it;
    // Removed before the sink is called, so Gives() already answers false inside the callback.
    it = down_.erase(it);
    if (repeating_ == key) repeating_.reset();
    sink_(key, false, false);
  }
  for (KeyCode key : wanted) {
    if (!down_.insert(key).second) continue;
    // As on the keyboard, the key pressed last is the one that repeats.
    repeating_ = key;
    nextRepeat_ = now + delay_;
    sink_(key, true, false);
  }
}

void PadKeys::Advance(double now) {
  if (held_ || !repeating_ || now < nextRepeat_) return;
  sink_(*repeating_, true, true);
  // One repeat per poll at most: a late poll gives no burst of repeats.
  nextRepeat_ += interval_;
  // With an interval of 1/30, a repeat due at 10.5 but polled at 10.9 goes out once, and the next
  // is due at about 10.93.
  if (nextRepeat_ <= now) nextRepeat_ = now + interval_;
}

void PadKeys::Hold(bool held, double now) {
  if (held == held_) return;
  held_ = held;
  if (held) return;
  // A press and release that both fell within the hold cancel out here. A key still repeating
  // waits the full delay again.
  Sync(now);
  if (repeating_) nextRepeat_ = now + delay_;
}

void PadKeys::Restored(const std::set<KeyCode>& down) {
  down_.clear();
  // Nothing is sent here. A wanted key missing from `down` stays out of down_, so the next Sync
  // sends it as a new press.
  for (const auto& [id, key] : wanted_)
    if (down.count(key)) down_.insert(key);
  if (repeating_ && !down_.count(*repeating_)) repeating_.reset();
}

void RepeatTiming::KeyDown(int key, bool repeat, double now) {
  if (!repeat || key != key_) {
    // A repeat whose first press was not seen sets -1, so its later repeats are not measured
    // either.
    key_ = repeat ? -1 : key;
    repeats_ = 0;
    last_ = now;
    return;
  }
  const double gap = now - last_;
  last_ = now;
  // Repeats that arrive bunched (a stalled event queue) say nothing of the rate.
  if (repeats_++ == 0) {
    if (gap >= 0.1 && gap <= 2.0) delay_ = gap;
  } else if (gap >= 0.01 && gap <= 0.5) {
    interval_ = gap;
  }
}

void RepeatTiming::KeyUp(int key) {
  if (key == key_) key_ = -1;
}

}  // namespace platform
