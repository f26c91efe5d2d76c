// The window backend under SDL's dummy video driver: opening, keys through the
// event queue, hotkeys, pacing, the stop on closing, and when a stop's message
// earns a message box.
#include <gtest/gtest.h>

#include <SDL.h>

#include <sys/wait.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/stop_message.h"
#include "support/harness.h"

// SDL keeps some allocations of its own until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\nleak:libdbus\nleak:libX11\n"; }
// Present in a sanitizer build only.
extern "C" __attribute__((weak)) void __lsan_disable();
extern "C" __attribute__((weak)) void __lsan_enable();

namespace platform {
using namespace ::host;
namespace {

namespace fs = std::filesystem;

class SdlBackendTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_VSYNC", "0", 1);
    // The only places a window run may write to.
    for (const char* dir : {"home", "config", "data"}) fs::create_directory(temp_.path / dir);
    setenv("HOME", (temp_.path / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (temp_.path / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (temp_.path / "data").c_str(), 1);
    EndRunAndReset();
    Config config;
    config.startDir = temp_.path.string();
    WindowOptions window;
    window.Set("scale", "1");
    std::unique_ptr<Backend> backend = MakeSdlBackend(window, config);
    ASSERT_NE(backend, nullptr) << SDL_GetError();
    ASSERT_TRUE(config.clock.has_value()) << "a live run starts at the time of day";
    Configure(config);
    Start(std::move(backend));
  }
  void TearDown() override { EndRunAndReset(); }

  static void Push(Uint32 type, SDL_Scancode scancode, Uint16 modifiers = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = modifiers;
    SDL_PushEvent(&e);
  }
  static void PushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    SDL_PushEvent(&e);
  }

  support::TempDir temp_;
};

TEST_F(SdlBackendTest, KeysFromTheWindowReachTheBiosWithTheirCharacters) {
  Push(SDL_KEYDOWN, SDL_SCANCODE_APOSTROPHE);
  PushText("\xC3\xA4");
  Push(SDL_KEYUP, SDL_SCANCODE_APOSTROPHE);
  Push(SDL_KEYDOWN, SDL_SCANCODE_UP);
  EXPECT_EQ(BiosReadKey(), 0x2884);
  EXPECT_EQ(BiosReadKey(), 0x48E0);
  EXPECT_FALSE(BiosKeyAvailable());
}

// F12 and Alt+Enter: a screenshot and the settings file, each under the XDG
// directory it belongs in, nothing in HOME, and no key for the program.
TEST_F(SdlBackendTest, HotkeysWriteOnlyUnderTheGivenDirectoriesAndAreNotPassedToTheProgram) {
  Push(SDL_KEYDOWN, SDL_SCANCODE_F12);
  Push(SDL_KEYUP, SDL_SCANCODE_F12);
  Push(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
  Push(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT);
  WaitNextRefresh();  // the window's events are handed over as a refresh begins
  EXPECT_FALSE(BiosKeyAvailable());
  const fs::path shot = temp_.path / "data" / "quorvane" / "screenshots" / "quorvane-0001.png";
  ASSERT_TRUE(fs::exists(shot));
  EXPECT_GT(fs::file_size(shot), 0u);
  // Text mode at power-on: the shot is the rendered 720x400 text screen.
  EXPECT_EQ(support::ReadFile(shot).substr(16, 8), std::string("\0\0\x02\xD0\0\0\x01\x90", 8));
  EXPECT_NE(support::ReadFile(temp_.path / "config" / "quorvane" / "quorvane.conf").find("fullscreen = yes"),
            std::string::npos);
  std::set<std::string> written;
  for (const auto& entry : fs::recursive_directory_iterator(temp_.path))
    if (!entry.is_directory()) written.insert(fs::relative(entry.path(), temp_.path).string());
  EXPECT_EQ(written,
            (std::set<std::string>{"config/quorvane/quorvane.conf", "data/quorvane/screenshots/quorvane-0001.png"}));
}

TEST_F(SdlBackendTest, ClosingTheWindowEndsTheProgramAtTheNextWait) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(support::ExitCodeOf([] {
              for (int i = 0; i < 10; ++i) WaitNextRefresh();
            }),
            0);
  EXPECT_LE(Tick(), 1u);
}

TEST_F(SdlBackendTest, RefreshesArePacedToTheRealClock) {
  SetVideoMode(19);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 15; ++i) WaitNextRefresh();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The first refresh sets the clock; fourteen more take 14 / 70.086 s.
  EXPECT_GE(seconds, 14 / 70.086 - 0.002);
  EXPECT_LT(seconds, 2.0);
  // Waits that cross no refresh leave the real clock alone.
  const auto before = std::chrono::steady_clock::now();
  WaitMicroseconds(1000);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count(), 0.0142);
}

// The saved language is the window's default for a run that names none; one
// named by the script or the command line (main() sets it) stays.
TEST(SdlBackend, ALiveRunTakesTheSavedLanguageUnlessTheRunNamesOne) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  support::TempDir temp;
  fs::create_directories(temp.path / "quorvane");
  setenv("XDG_CONFIG_HOME", temp.path.c_str(), 1);
  std::ofstream(temp.path / "quorvane" / "quorvane.conf") << "language = en\n";
  const struct { std::optional<uint8_t> named, taken; } cases[] = {{std::nullopt, 1}, {0, 0}, {1, 1}};
  for (const auto& c : cases) {
    Config config;
    config.language = c.named;
    WindowOptions window;
    window.Set("scale", "1");
    std::unique_ptr<Backend> backend = MakeSdlBackend(window, config);
    ASSERT_NE(backend, nullptr) << SDL_GetError();
    EXPECT_EQ(config.language, c.taken);
  }
}

// A window larger than the screen would have its title bar out of reach: the
// largest scale that fits is used instead, with a line saying so.
TEST(SdlBackend, AScaleLargerThanTheScreenIsCutToFit) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);  // a 1024x768 display
  support::TempDir temp;
  setenv("XDG_CONFIG_HOME", temp.path.c_str(), 1);
  for (const auto& [scale, message] : {std::pair<const char*, std::string>{"3", ""},
                                       {"16",
                                        "quorvane: scale 16 (5120x3840) is larger than the screen's 1024x768; "
                                        "the window opens at scale 3\n"}}) {
    Config config;
    WindowOptions window;
    window.Set("scale", scale);
    testing::internal::CaptureStderr();
    std::unique_ptr<Backend> backend = MakeSdlBackend(window, config);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), message);
    ASSERT_NE(backend, nullptr) << SDL_GetError();
  }
}

TEST(SdlBackend, NoDisplayGivesNoBackend) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  Config config;
  EXPECT_EQ(MakeSdlBackend(WindowOptions{}, config), nullptr);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
}

// SDL on its own would fall back on its offscreen driver, and the game would
// run unseen for ever. Asked for by name, offscreen is fine.
TEST(SdlBackend, WithoutADisplayTheOffscreenDriverOnlyWhenAskedFor) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(name);
  setenv("SDL_RENDER_VSYNC", "0", 1);
  Config config;
  testing::internal::CaptureStderr();
  std::unique_ptr<Backend> chosen = MakeSdlBackend(WindowOptions{}, config);
  const std::string err = testing::internal::GetCapturedStderr();
  if (chosen) {
    // A machine whose console the game may take over (KMSDRM): a real display.
    const std::string driver = SDL_GetCurrentVideoDriver();
    EXPECT_NE(driver, "offscreen");
    EXPECT_NE(driver, "dummy");
    chosen.reset();
  } else {
    EXPECT_EQ(err.rfind("quorvane: can't open a window: x11: DISPLAY is not set", 0), 0u) << err;
  }

  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  WindowOptions window;
  window.Set("scale", "1");
  // The offscreen driver loads the EGL libraries, whose allocations stay to
  // the end in modules unloaded by then, out of reach of a suppression.
  if (__lsan_disable) __lsan_disable();
  std::unique_ptr<Backend> asked = MakeSdlBackend(window, config);
  if (__lsan_enable) __lsan_enable();
  ASSERT_NE(asked, nullptr) << SDL_GetError();
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
  asked.reset();
  setenv("SDL_VIDEODRIVER", "dummy", 1);
}

// The whole program without a display: the reason, the advice, exit 1, at
// once (the timeout only keeps a hang from stalling the suite). Without a
// runtime directory the Wayland library isn't asked, so it adds no noise. In a
// sanitizer build, D-Bus keeps an allocation to the end after a display that
// doesn't answer: leaks are looked for elsewhere.
TEST(SdlBackend, TheProgramSaysSoWhenNoDisplayCanBeOpened) {
  const struct {
    const char* env;
    const char* reason;
  } cases[] = {
      {"-u SDL_VIDEODRIVER", "quorvane: can't open a window: x11: DISPLAY is not set"},
      {"-u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR", "quorvane: can't open a window: x11: DISPLAY is not set"},
      {"SDL_VIDEODRIVER=x11", "quorvane: can't open a window: x11: DISPLAY is not set\n"},
      {"SDL_VIDEODRIVER=x11 DISPLAY=:9999", "quorvane: can't open a window: x11: can't open the X display ':9999'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env);
    support::TempDir temp;
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(c.env) + " ASAN_OPTIONS='" +
                                (asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=0' timeout 20 '" +
                                support::QuorvaneBin().string() + "' --data-dir '" + support::DataSetDir().string() +
                                "' >'" + (temp.path / "out").string() + "' 2>'" + (temp.path / "err").string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string err = support::ReadFile(temp.path / "err");
    const std::string advice = "no display available; use --headless to run without one\n";
    EXPECT_EQ(err.rfind(c.reason, 0), 0u) << err;
    ASSERT_GE(err.size(), advice.size()) << err;
    EXPECT_EQ(err.substr(err.size() - advice.size()), advice);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_EQ(support::ReadFile(temp.path / "out"), "");
  }
}

TEST(SdlBackend, WhichStopsShowAMessageBox) {
  using sdl::StopMessageWanted;
  struct Case {
    const char* what;
    sdl::StopState stop;
    bool wanted;
  };
  const Case cases[] = {
      {"a missing file", {66, "Can't find zazid2.pcx\n", 3, 0, false}, true},
      {"a run-time error", {203, "Runtime error 203: out of memory\n", 3, 0, false}, true},
      {"a run-time error that stood a while", {100, "Runtime error 100\n", 3, 500, false}, true},
      {"the credits, shown for a second", {0, "\nOhjelmointi : Morvak\n", 3, 70, false}, false},
      {"a stop without text", {0, "", 3, 0, false}, false},
      {"only blank lines", {0, "\n\n", 3, 0, false}, false},
      {"text left behind by graphics", {0, "Quorvane Start up\n", 19, 0, false}, false},
      {"the player closed the window", {66, "Can't find zazid2.pcx\n", 3, 0, true}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(StopMessageWanted(c.stop), c.wanted) << c.what;
  // A missing data file's box names the folder searched; other stops keep their text.
  EXPECT_EQ(sdl::StopMessageText(66, "Can't find menu.pcx\n", "/opt/q"),
            "Can't find menu.pcx\n\nThe game's files were looked for in /opt/q. Start the game with --data-dir "
            "pointing at the folder that holds them.");
  EXPECT_EQ(sdl::StopMessageText(106, "Runtime error 106: bad number\n", "/opt/q"), "Runtime error 106: bad number");
}

}  // namespace
}  // namespace platform
