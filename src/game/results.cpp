// After a game: the end picture and the text-mode summary. At the end of the
// program: the dissolve to black and the credits.
#include "game/results.h"

#include <string>

#include "game/random.h"
#include "game/score.h"
#include "game/state.h"
#include "gfx/draw.h"
#include "gfx/palette.h"
#include "gfx/pcx.h"
#include "host/host.h"

namespace game {

namespace {

void WaitForAnyKey() {
  while (!gfx::KeyAvailable()) host::WaitNextRefresh();
}

// The dissolve draws 30000 pixels. On the machines of the day that took about a
// quarter of a second; today it would take no visible time at all, so the
// pixels are deliberately spread over 18 refreshes to keep the effect seen.
constexpr int kDissolvePixels = 30000;
constexpr int kDissolveRefreshes = 18;

}  // namespace

void ResultsScreen() {
  Showing = Screen::End;
  gfx::LoadPcxPalette("loppu.pcx");
  gfx::SavePalette();
  gfx::ClearPage(gfx::DrawPage, 0);
  gfx::LoadPcx("loppu.pcx", gfx::DrawPage);
  gfx::BlackPalette();
  gfx::WaitMilliseconds(100);
  gfx::CopyPage(gfx::DrawPage, gfx::VgaScreen);
  gfx::FadeIn();
  WaitForAnyKey();
  // A DOS quirk kept on purpose: ReadKeyRaw is the console's raw read, so an
  // arrow or function key here gives 0 and leaves its scan code pending; the
  // summary's own key read then takes that byte, and the key pressed on the
  // summary stays in the buffer for the menu.
  gfx::ReadKeyRaw();

  gfx::SetVideoMode(3);
  Showing = Screen::Results;
  ComputeScore();
  host::TextWrite("You made to level: " + std::to_string(static_cast<int>(LevelNumber) - 1));
  host::TextNewLine();
  host::TextWrite("Your Score: " + std::to_string(Score));
  host::TextNewLine();
  host::TextWrite("Press <ENTER> to continue...");
  // Any key continues, not only Enter.
  WaitForAnyKey();
  LevelNumber = static_cast<uint8_t>(LevelNumber - 1);
  gfx::ReadKeyRaw();

  gfx::ClearPage(gfx::DrawPage, 0);
  gfx::SetVideoMode(19);
}

void QuitSequence() {
  Showing = Screen::Credits;
  // Random(319) and Random(199): never column 319 or row 199. x is drawn first.
  int drawn = 0;
  for (int slice = 1; slice <= kDissolveRefreshes; ++slice) {
    const int until = kDissolvePixels * slice / kDissolveRefreshes;
    for (; drawn < until; ++drawn) {
      const auto x = static_cast<int16_t>(Random(319));
      const auto y = static_cast<int16_t>(Random(199));
      gfx::PutPixel(x, y, 0, gfx::VgaScreen);
    }
    host::WaitNextRefresh();
  }

  gfx::ReleaseDrawPage();
  gfx::ReleaseBackgroundPage();
  gfx::SetVideoMode(3);
  // The version line carries the first two numbers of the program's version.
  constexpr std::string_view kCredits[6] = {
      "",
      "Ohjelmointi : Morvak",
      "Grafiikka   : Morvak",
      "Kentat      : Morvak",
      "",
      "Quorvanein versio " QUORVANE_GAME_VERSION,
  };
  for (std::string_view line : kCredits) {
    host::TextWrite(line);
    host::TextNewLine();
  }
  gfx::WaitMilliseconds(1000);
  host::Exit(0);
}

}  // namespace game
