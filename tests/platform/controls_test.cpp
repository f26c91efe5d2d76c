// The player's controls: a controller as keys of the PC keyboard (mapping,
// the stick's dead zone, typematic repeat, unplugging, the pause) and the
// learning of the window's own key repeat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/live/controls.h"

namespace platform {
using namespace ::host;
namespace {

// Key events as "+Left", "-Left", "*Left" (a repeat), and "pause".
struct Recorder {
  std::vector<std::string> events;
  PadKeys pad{[this](KeyCode key, bool down, bool repeat) {
                std::string event(1, repeat ? '*' : down ? '+' : '-');
                events.push_back(event.append(KeyName(key)));
              },
              [this] { events.push_back("pause"); }};
  std::vector<std::string> Take() { return std::exchange(events, {}); }
};
using Events = std::vector<std::string>;

TEST(PadKeys, TheDefaultMappingGivesTheKeyboardsKeys) {
  const struct {
    PadInput input;
    Events press, release;
  } cases[] = {
      {PadInput::Up, {"+Up"}, {"-Up"}},
      {PadInput::Down, {"+Down"}, {"-Down"}},
      {PadInput::Left, {"+Left"}, {"-Left"}},
      {PadInput::Right, {"+Right"}, {"-Right"}},
      {PadInput::A, {"+Enter"}, {"-Enter"}},
      {PadInput::B, {"+Esc"}, {"-Esc"}},
      {PadInput::X, {"+Space"}, {"-Space"}},
      {PadInput::Y, {"+Space"}, {"-Space"}},
      {PadInput::Start, {"pause"}, {}},
      {PadInput::Back, {}, {}},
      {PadInput::Guide, {}, {}},
      {PadInput::LeftShoulder, {}, {}},
  };
  for (const auto& c : cases) {
    Recorder r;
    r.pad.Button(0, c.input, true, 0);
    EXPECT_EQ(r.Take(), c.press) << PadInputName(c.input);
    r.pad.Button(0, c.input, false, 0.1);
    EXPECT_EQ(r.Take(), c.release) << PadInputName(c.input);
  }
}

TEST(PadKeys, TheStickHasADeadZoneAndDoesNotChatter) {
  Recorder r;
  const struct {
    float x, y;
    Events events;
  } steps[] = {
      {0.45f, 0.f, {}},  // inside the dead zone
      {0.55f, 0.f, {"+Right"}},
      {0.45f, 0.f, {}},  // back across the threshold: still held
      {0.55f, 0.f, {}},
      {0.29f, 0.f, {"-Right"}},           // only well inside does it let go
      {-0.9f, 0.6f, {"+Left", "+Down"}},  // a diagonal holds both
      {0.9f, 0.6f, {"-Left", "+Right"}},  // straight across: one key for the other
      {0.f, 0.f, {"-Right", "-Down"}},
  };
  for (const auto& s : steps) {
    r.pad.Stick(0, s.x, s.y, 0);
    EXPECT_EQ(r.Take(), s.events) << s.x << ", " << s.y;
  }
}

TEST(PadKeys, AHeldKeyRepeatsLikeTheKeyboardsLastKey) {
  Recorder r;
  r.pad.SetRepeat(0.5, 0.1);
  r.pad.Button(0, PadInput::Down, true, 10.0);
  r.pad.Advance(10.49);
  EXPECT_EQ(r.Take(), (Events{"+Down"}));
  r.pad.Advance(10.5);
  r.pad.Advance(10.55);
  r.pad.Advance(10.6);
  EXPECT_EQ(r.Take(), (Events{"*Down", "*Down"}));
  // A late poll gives one repeat, not a burst, and the rate goes on from there.
  r.pad.Advance(11.5);
  r.pad.Advance(11.55);
  EXPECT_EQ(r.Take(), (Events{"*Down"}));
  // A second key takes the repeat over; letting it go stops the repeat, as on a keyboard.
  r.pad.Stick(0, 0.f, -1.f, 12.0);
  r.pad.Advance(12.5);
  r.pad.Stick(0, 0.f, 0.f, 12.6);
  r.pad.Advance(13.0);
  r.pad.Button(0, PadInput::Down, false, 13.1);
  EXPECT_EQ(r.Take(), (Events{"+Up", "*Up", "-Up", "-Down"}));
}

TEST(PadKeys, AKeyHeldTwiceIsReleasedWithItsLastHolder) {
  Recorder r;
  r.pad.Button(0, PadInput::X, true, 0);
  r.pad.Button(1, PadInput::Y, true, 0);  // a second pad, the same key
  r.pad.Button(0, PadInput::Left, true, 0);
  r.pad.Stick(0, -1.f, 0.f, 0);
  r.pad.Button(0, PadInput::X, false, 0);
  r.pad.Button(0, PadInput::Left, false, 0);
  EXPECT_EQ(r.Take(), (Events{"+Space", "+Left"}));
  r.pad.Unplug(0, 0);
  EXPECT_EQ(r.Take(), (Events{"-Left"}));
  r.pad.Unplug(1, 0);
  EXPECT_EQ(r.Take(), (Events{"-Space"}));
  r.pad.Unplug(1, 0);
  EXPECT_EQ(r.Take(), Events{});
}

TEST(PadKeys, WhileHeldNothingGoesOutAndTheResumeCatchesUp) {
  Recorder r;
  r.pad.SetRepeat(0.5, 0.1);
  r.pad.Button(0, PadInput::Left, true, 0);
  r.pad.Button(0, PadInput::A, true, 0);
  r.Take();
  r.pad.Hold(true, 0.1);
  r.pad.Button(0, PadInput::Left, false, 0.2);
  r.pad.Button(0, PadInput::Start, true, 0.3);  // the pause still answers
  r.pad.Button(0, PadInput::B, true, 0.4);
  r.pad.Advance(5.0);
  EXPECT_EQ(r.Take(), (Events{"pause"}));
  r.pad.Hold(false, 6.0);
  EXPECT_EQ(r.Take(), (Events{"-Left", "+Esc"}));
  // The repeat starts afresh from the resume.
  r.pad.Advance(6.4);
  r.pad.Advance(6.5);
  EXPECT_EQ(r.Take(), (Events{"*Esc"}));
}

TEST(PadKeys, TheMappingCanBeChanged) {
  Recorder r;
  PadMapping m = DefaultPadMapping();
  m[static_cast<int>(PadInput::Left)] = *ParsePadAction("a");
  m[static_cast<int>(PadInput::A)] = *ParsePadAction("Pause");
  m[static_cast<int>(PadInput::Start)] = *ParsePadAction("none");
  r.pad.SetMapping(m);
  r.pad.Stick(0, -1.f, 0.f, 0);
  r.pad.Button(0, PadInput::A, true, 0);
  r.pad.Button(0, PadInput::Start, true, 0);
  EXPECT_EQ(r.Take(), (Events{"+a", "pause"}));
  EXPECT_FALSE(ParsePadAction("jump"));
  EXPECT_EQ(FindPadInput("Left-Shoulder"), PadInput::LeftShoulder);
  EXPECT_FALSE(FindPadInput("z"));
}

TEST(RepeatTiming, LearnsTheDelayAndRateFromTheKeyboardsRepeats) {
  RepeatTiming t;
  EXPECT_EQ(t.Delay(), RepeatTiming::kDefaultDelay);
  t.KeyDown(30, false, 1.0);
  t.KeyDown(30, true, 1.66);
  t.KeyDown(30, true, 1.70);
  EXPECT_DOUBLE_EQ(t.Delay(), 0.66);
  EXPECT_NEAR(t.Interval(), 0.04, 1e-9);
  // Repeats bunched by a stall, and repeats of a key whose press was not seen, teach nothing.
  t.KeyDown(30, true, 1.7001);
  t.KeyUp(30);
  t.KeyDown(31, true, 5.0);
  t.KeyDown(31, true, 5.2);
  EXPECT_DOUBLE_EQ(t.Delay(), 0.66);
  EXPECT_NEAR(t.Interval(), 0.04, 1e-9);
}

TEST(KeyRemap, AKeyIsItselfUnlessWiredElsewhere) {
  KeyRemap remap;
  remap.Set(0x1E, keys::Left);
  remap.Set(keys::Left, 0x1E);  // swapped, not chained
  remap.Set(0x1F, 0x1F);
  EXPECT_EQ(remap.Apply(0x1E), keys::Left);
  EXPECT_EQ(remap.Apply(keys::Left), 0x1E);
  EXPECT_EQ(remap.Apply(0x1F), 0x1F);
  EXPECT_FALSE(remap.Remapped(0x1F));
  EXPECT_EQ(remap, [] {
    KeyRemap r;
    r.Set(keys::Left, 0x1E);
    r.Set(0x1E, keys::Left);
    return r;
  }());
}

}  // namespace
}  // namespace platform
