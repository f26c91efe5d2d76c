// The window backend under SDL's dummy video driver: opening, keys through the
// event queue, hotkeys, pacing, the stop on closing, and when a stop's message
// earns a message box.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <sys/wait.h>

#include "host/backend.h"
#include "host/sdl/sdl_backend.h"
#include "host/sdl/stop_message.h"
#include "support/harness.h"

// SDL keeps some allocations of its own until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\nleak:libdbus\nleak:libX11\n"; }

namespace host {
namespace {

namespace fs = std::filesystem;

class SdlBackendTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_VSYNC", "0", 1);
    setenv("XDG_DATA_HOME", temp_.path.c_str(), 1);
    ResetMachine();
    Config config;
    config.startDir = temp_.path.string();
    WindowOptions window;
    window.scale = 1;
    std::unique_ptr<Backend> backend = MakeSdlBackend(window, config);
    ASSERT_NE(backend, nullptr) << SDL_GetError();
    ASSERT_TRUE(config.clock.has_value()) << "a live run starts at the time of day";
    Configure(config);
    Start(std::move(backend));
  }
  void TearDown() override {
    Finish(0);
    ResetMachine();
  }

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

TEST_F(SdlBackendTest, HotkeysAreNotPassedToTheProgram) {
  Push(SDL_KEYDOWN, SDL_SCANCODE_F12);
  Push(SDL_KEYUP, SDL_SCANCODE_F12);
  Push(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
  Push(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT);
  WaitNextRefresh();  // the window's events are handed over as a refresh begins
  EXPECT_FALSE(BiosKeyAvailable());
  const fs::path shot = temp_.path / "quorvane" / "screenshots" / "quorvane-0001.png";
  ASSERT_TRUE(fs::exists(shot));
  EXPECT_GT(fs::file_size(shot), 0u);
  // Text mode at power-on: the shot is the rendered 720x400 text screen.
  EXPECT_EQ(support::ReadFile(shot).substr(16, 8), std::string("\0\0\x02\xD0\0\0\x01\x90", 8));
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

TEST(SdlBackend, NoDisplayGivesNoBackend) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  Config config;
  EXPECT_EQ(MakeSdlBackend(WindowOptions{}, config), nullptr);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
}

TEST(SdlBackend, TheProgramSaysSoWhenNoDisplayCanBeOpened) {
  support::TempDir temp;
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 '" +
                              support::QuorvaneBin().string() + "' --data-dir '" + support::DataSetDir().string() +
                              "' >'" + (temp.path / "out").string() + "' 2>'" + (temp.path / "err").string() + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(support::ReadFile(temp.path / "err"), "no display available; use --headless to run without one\n");
  EXPECT_EQ(support::ReadFile(temp.path / "out"), "");
}

TEST(SdlBackend, WhichStopsShowAMessageBox) {
  using sdl::StopMessageWanted;
  struct Case {
    const char* what;
    sdl::StopState stop;
    bool wanted;
  };
  const Case cases[] = {
      {"a missing file", {0, "Can't find zazid2.pcx\n", 3, 0, false}, true},
      {"a run-time error", {203, "Runtime error 203: out of memory\n", 3, 0, false}, true},
      {"a run-time error that stood a while", {100, "Runtime error 100\n", 3, 500, false}, true},
      {"the credits, shown for a second", {0, "\nOhjelmointi : Morvak\n", 3, 70, false}, false},
      {"a stop without text", {0, "", 3, 0, false}, false},
      {"only blank lines", {0, "\n\n", 3, 0, false}, false},
      {"text left behind by graphics", {0, "Quorvane Start up\n", 19, 0, false}, false},
      {"the player closed the window", {0, "Can't find zazid2.pcx\n", 3, 0, true}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(StopMessageWanted(c.stop), c.wanted) << c.what;
}

}  // namespace
}  // namespace host
