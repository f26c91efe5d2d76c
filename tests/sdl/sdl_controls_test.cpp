// The window's own controls under SDL's dummy video driver: the window's events
// that pause (the focus, the setting, closing while paused), a game controller made with SDL's virtual joysticks,
// and keys the player rewired in the settings file.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/sdl/sdl_backend.h"
#include "support/harness.h"

namespace platform {
using namespace ::host;
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::vector<uint8_t> bytes;  // what reached the program's key handler
void Collect(uint8_t b) { bytes.push_back(b); }

class SdlControlsTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_VSYNC", "0", 1);
    // The dummy driver's window never has the keyboard focus, without which
    // SDL keeps a controller's presses from the window.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    setenv("XDG_DATA_HOME", (temp_.path / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (temp_.path / "config").c_str(), 1);
    bytes.clear();
    EndRunAndReset();
  }
  void TearDown() override { EndRunAndReset(); }

  // Opens the window with `settings` as the player's settings file.
  void Open(const std::string& settings = "", WindowOptions window = {}) {
    fs::create_directories(temp_.path / "config" / "quorvane");
    std::ofstream(temp_.path / "config" / "quorvane" / "quorvane.conf") << settings;
    Config config;
    config.startDir = temp_.path.string();
    window.Set("scale", "1");
    std::unique_ptr<Backend> backend = MakeSdlBackend(window, config);
    ASSERT_NE(backend, nullptr) << SDL_GetError();
    Configure(config);
    Start(std::move(backend));
    WaitNextRefresh();  // the window's own first events
  }

  static void PushKey(Uint32 type, SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    SDL_PushEvent(&e);
  }
  static void PressKey(SDL_Scancode scancode) {
    PushKey(SDL_KEYDOWN, scancode);
    PushKey(SDL_KEYUP, scancode);
  }
  static void PushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    SDL_PushEvent(&e);
  }
  static void PushWindowEvent(SDL_WindowEventID event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
  }

  // Runs `during` on another thread after `seconds` while this one waits for
  // the next refresh; tells whether `during` had run before the wait ended.
  template <typename During>
  static bool WaitNextRefreshWhile(double seconds, During during) {
    std::atomic<bool> ran = false;
    std::thread other([&] {
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      during();
      ran = true;
    });
    WaitNextRefresh();
    const bool held = ran;
    other.join();
    return held;
  }

  // The window's events reach the program only as a refresh begins, so the
  // tests push their events and then wait for the next refresh.
  // The next key word in the BIOS buffer, or 0 (a live read would wait for ever).
  static uint16_t NextKey() { return BiosKeyAvailable() ? BiosReadKey() : 0; }

  support::TempDir temp_;
};

// The rules of the pause itself (keys over it, the pacing after it, the pad
// held) are the live core's, tested on a clock of their own in
// tests/platform/live_core_test.cpp; here, the window's events that cause one.
TEST_F(SdlControlsTest, LosingTheFocusOrMinimisingPausesUnlessTheSettingsSayNo) {
  struct Case {
    const char* settings;
    std::optional<bool> option;
    SDL_WindowEventID away, back;
    bool pauses;
  };
  constexpr auto kLost = SDL_WINDOWEVENT_FOCUS_LOST, kGained = SDL_WINDOWEVENT_FOCUS_GAINED;
  const Case cases[] = {
      {"", std::nullopt, kLost, kGained, true},
      {"", std::nullopt, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, true},
      {"pause-on-focus-loss = no\n", std::nullopt, kLost, kGained, false},
      {"pause-on-focus-loss = no\n", true, kLost, kGained, true},
      {"", false, kLost, kGained, false},
      {"", false, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, false},
  };
  for (const Case& c : cases) {
    WindowOptions window;
    if (c.option) window.Set("pause-on-focus-loss", *c.option ? "yes" : "no");
    Open(c.settings, window);
    SetVideoMode(19);
    PushWindowEvent(c.away);
    WaitNextRefresh();
    const uint64_t tick = Tick();
    EXPECT_EQ(WaitNextRefreshWhile(0.25, [&] { PushWindowEvent(c.back); }), c.pauses) << c.settings << c.away;
    EXPECT_EQ(Tick(), tick + 1);
    EndRunAndReset();
  }
}

TEST_F(SdlControlsTest, ClosingThePausedWindowEndsTheProgram) {
  Open();
  PressKey(SDL_SCANCODE_PAUSE);
  WaitNextRefresh();
  const auto start = Clock::now();
  std::thread closer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  EXPECT_EQ(support::ExitCodeOf([] { WaitNextRefresh(); }), 0);
  closer.join();
  EXPECT_LT(SecondsSince(start), 1.0);
}

TEST_F(SdlControlsTest, ThePointerHidesOverTheGameAndShowsWhenItMoves) {
  Open();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  SDL_PushEvent(&motion);
  WaitNextRefresh();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(SdlControlsTest, RemappedKeysReachTheProgramAsTheirTargets) {
  Open("A = Left\nS = b\n");
  // The BIOS: the targets' words, with the US layout's characters, whatever text the layout typed.
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_A);
  PushText("q");
  PushKey(SDL_KEYUP, SDL_SCANCODE_A);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_S);
  PushText("s");
  PushKey(SDL_KEYUP, SDL_SCANCODE_S);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_D);  // not remapped: itself, with its text
  PushText("d");
  PushKey(SDL_KEYUP, SDL_SCANCODE_D);
  WaitNextRefresh();
  EXPECT_EQ(NextKey(), 0x4BE0);
  EXPECT_EQ(NextKey(), 0x3062);
  EXPECT_EQ(NextKey(), 0x2064);
  EXPECT_EQ(NextKey(), 0);
  // The interrupt line: the target's make and break bytes.
  SetKeyVector(Collect);
  PressKey(SDL_SCANCODE_A);
  PressKey(SDL_SCANCODE_S);
  WaitNextRefresh();
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xE0, 0x4B, 0xE0, 0xCB, 0x30, 0xB0}));
}

// A controller made with SDL's virtual joysticks, with the inputs of a common pad.
class VirtualPad {
 public:
  VirtualPad() {
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
  }
  ~VirtualPad() { Unplug(); }
  bool Ok() const { return joystick_ != nullptr; }
  void Button(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
  }
  void Axis(SDL_GameControllerAxis axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
  void Unplug() {
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    SDL_JoystickDetachVirtual(index_);
  }

 private:
  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

TEST_F(SdlControlsTest, AControllerTurnsTheWormAndSurvivesBeingUnplugged) {
  Open();
  VirtualPad pad;  // plugged in while the game runs
  ASSERT_TRUE(pad.Ok()) << SDL_GetError();
  WaitNextRefresh();
  SetKeyVector(Collect);
  const struct {
    SDL_GameControllerAxis axis;
    Sint16 value;
    std::vector<uint8_t> bytes;
  } steps[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, -32768, {0xE0, 0x4B}},  // left: the grey Left goes down
      {SDL_CONTROLLER_AXIS_LEFTX, -12000, {}},            // back into the dead zone, not yet out of it
      {SDL_CONTROLLER_AXIS_LEFTX, 0, {0xE0, 0xCB}},
      {SDL_CONTROLLER_AXIS_LEFTX, 32767, {0xE0, 0x4D}},
      {SDL_CONTROLLER_AXIS_LEFTX, 0, {0xE0, 0xCD}},
      {SDL_CONTROLLER_AXIS_RIGHTX, 32767, {}},  // the right stick does nothing
  };
  for (const auto& s : steps) {
    pad.Axis(s.axis, s.value);
    WaitNextRefresh();
    EXPECT_EQ(bytes, s.bytes) << s.value;
    bytes.clear();
  }
  // Unplugged while the D-pad holds Left: Left is let go.
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  WaitNextRefresh();
  pad.Unplug();
  WaitNextRefresh();
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xE0, 0x4B, 0xE0, 0xCB}));
}

TEST_F(SdlControlsTest, AControllerWorksTheMenus) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  VirtualPad pad;  // plugged in before the window opens
  ASSERT_TRUE(pad.Ok()) << SDL_GetError();
  Open();
  SetVideoMode(19);
  auto press = [&](SDL_GameControllerButton button) {
    pad.Button(button, true);
    WaitNextRefresh();
    pad.Button(button, false);
    WaitNextRefresh();
  };
  press(SDL_CONTROLLER_BUTTON_A);
  press(SDL_CONTROLLER_BUTTON_B);
  press(SDL_CONTROLLER_BUTTON_X);
  // Back, unmapped, opens the window's menu and closes it again: the game,
  // held meanwhile, sees nothing of it.
  for (bool down : {true, false, true, false}) pad.Button(SDL_CONTROLLER_BUTTON_BACK, down);
  WaitNextRefresh();
  EXPECT_EQ(NextKey(), 0x1C0D);
  EXPECT_EQ(NextKey(), 0x011B);
  EXPECT_EQ(NextKey(), 0x3920);
  EXPECT_EQ(NextKey(), 0);
}

}  // namespace
}  // namespace platform
