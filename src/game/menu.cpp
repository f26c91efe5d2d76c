// The program's thread of control: start-up, the configuration file, the main
// menu and its five items, and the stop for a missing file.
#include "game/menu.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "game/codeentry.h"
#include "game/options.h"
#include "game/play.h"
#include "game/results.h"
#include "game/state.h"
#include "game/texts.h"
#include "gfx/palette.h"
#include "gfx/pcx.h"
#include "gfx/text.h"
#include "host/host.h"
#include "keyboard/keyboard.h"

namespace game {

void ResetProgram() {
  // Each made afresh where it lies: `memory = Memory{}` would build the new
  // value on the stack first, 130 KB of it for gfx/.
  std::construct_at(&memory);
  std::construct_at(&gfx::memory);
  std::construct_at(&keyboard::memory);
}

namespace {

// Item texts, top to bottom.
constexpr Text kMenuItems[5] = {Text::ItemRetry, Text::ItemNewGame, Text::ItemCode, Text::ItemOptions, Text::ItemQuit};

// The title picture stays until a key; which key does not matter.
void WaitForAnyKey() {
  while (!gfx::KeyAvailable()) host::WaitNextRefresh();
  gfx::ReadKeyRaw();
}

// The end of StartGame, once the game is over.
void AfterGame() {
  Crashed = false;
  ResultsScreen();
}

void LoadMenuFont() {
  if (!gfx::LoadFont("bold.fnt")) FatalStop("bold.fnt", {"Can't find Font files"});
}

}  // namespace

ProgramMemory SaveProgram() { return {memory, gfx::memory, keyboard::memory}; }

void RestoreProgram(const ProgramMemory& kept) {
  memory = kept.game;
  gfx::memory = kept.gfx;
  keyboard::memory = kept.keyboard;
}

void RunProgram() {
  StartUp();
  MainMenu();
}

void ResumeProgram(host::ResumePoint where) {
  // Every game is started from the main menu (StartGame), which goes on at its
  // top once the game and its results are over.
  if (where == host::ResumePoint::PlayFrame) {
    ContinuePlay();
    AfterGame();
  }
  MainMenu();
}

void StartUp() {
  gfx::AllocateDrawPage();
  gfx::AllocateBackgroundPage();

  // Every later text-mode line of the program keeps this colour.
  host::TextClear();
  host::TextSetColor(11);
  host::TextWrite("Quorvane Start up");
  host::TextNewLine();
  host::TextNewLine();
  host::TextWrite("Loading graphics");

  gfx::GetRomFonts();
  MenuCursor = 2;
  ReadConfiguration();
  StartLength = 10;

  gfx::SetVideoMode(19);
  gfx::LoadPcx("alku2.pcx", gfx::DrawPage);
  gfx::CopyPage(gfx::DrawPage, gfx::VgaScreen);
  Showing = Screen::Title;
  WaitForAnyKey();
  gfx::FadeOut();
  gfx::ClearPage(gfx::VgaScreen, 0);

  // The menu's palette becomes the target of the one fade-in of the menu.
  gfx::LoadPcxPalette("menu.pcx");
  gfx::SavePalette();
  LoadMenuFont();
  gfx::LoadPcx("menu.pcx", gfx::BackgroundPage);
  LevelNumber = 1;
  DrawMainMenu(gfx::BackgroundPage);
  gfx::FreeFont();
  gfx::BlackPalette();
  gfx::CopyPage(gfx::BackgroundPage, gfx::VgaScreen);
  Showing = Screen::Menu;
  gfx::FadeIn();
}

void ReadConfiguration() {
  // A directory of that name is a missing file, as on DOS.
  std::FILE* file = host::OpenDataFile("QUORVA.INI");
  if (!file) FatalStop("QUORVA.INI", {"Quorva.Ini missing", "Program terminated"});
  RetraceSync = false;

  // The four numbers stand in the first few bytes of any real file. Nothing
  // past the first 64 KiB is read, as if the file ended there, so that a huge
  // file or one without an end (a device) can't hold the start-up. A file that
  // can't be read is treated as one that can't be opened.
  constexpr size_t kReadBytes = 65536;
  std::string text(kReadBytes, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), file));
  const bool unreadable = std::ferror(file) != 0;
  std::fclose(file);
  if (unreadable) FatalStop("QUORVA.INI", {"Quorva.Ini missing", "Program terminated"});
  // Byte 26 marks the end of a DOS text file; nothing after it is read.
  if (size_t end = text.find('\x1A'); end != std::string::npos) text.resize(end);

  // Free-form integers as the runtime reads them: separators are the bytes
  // 0..32, a number runs to the next separator, missing numbers are 0.
  auto isSeparator = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  size_t at = 0;
  for (int16_t& value : ConfigValues) {
    while (at < text.size() && isSeparator(text[at])) ++at;
    size_t start = at;
    while (at < text.size() && !isSeparator(text[at])) ++at;
    if (start == at) {
      value = 0;
      continue;
    }
    // A token has no blanks, so the code box's conversion (sign, decimal or "$"
    // hex, 32 bits, the low 16 kept) is exactly the runtime's integer read.
    std::optional<int16_t> number = ParseCode(std::string_view(text).substr(start, at - start));
    if (!number) {
      // The report is a line of its own below the start-up lines, which end
      // in "Loading graphics" without a line break.
      host::TextNewLine();
      host::RuntimeError(106, "invalid numeric format in QUORVA.INI");
    }
    value = *number;
  }

  if (ConfigValues[0] == 1) RetraceSync = true;
}

void MainMenu() {
  for (;;) {
    host::AtResumePoint(host::ResumePoint::MainMenu);
    // The menu top: picture and palette straight from the file, no fade.
    gfx::LoadPcx("menu.pcx", gfx::DrawPage);
    LoadMenuFont();

    bool chosen = false;
    while (!chosen) {
      Showing = Screen::Menu;
      gfx::CopyPage(gfx::DrawPage, gfx::BackgroundPage);
      DrawMainMenu(gfx::BackgroundPage);
      gfx::CopyPage(gfx::BackgroundPage, gfx::VgaScreen);

      // Whole key words are compared: the keypad's arrows (character 0) and
      // its Enter (scan E0h) match nothing and only cause a redraw.
      const uint16_t key = gfx::ReadKeyExtended();
      if (key == KeyUp) --MenuCursor;
      if (key == KeyDown) ++MenuCursor;
      if (key == KeyEnter) {
        gfx::FreeFont();
        switch (MenuCursor) {
          case 1: StartGame(); break;
          case 2:
            LevelNumber = 1;
            StartGame();
            break;
          case 3:
            CodeEntry();
            StartGame();
            break;
          case 4: OptionsScreen(); break;
          case 5: QuitSequence();
          default: break;
        }
        chosen = true;
        continue;
      }

      if (MenuCursor < 1) MenuCursor = 1;
      // "Uusi Yritys" needs a level to retry; before the first game there is none.
      if (MenuCursor == 1 && LevelNumber == 1) MenuCursor = 2;
      if (MenuCursor > 5) MenuCursor = 5;
    }
  }
}

void DrawMainMenu(gfx::PageHandle page) {
  gfx::SetTextGradient(187, 191);
  gfx::SetTextPos(40, 84);
  for (int16_t k = 1; k <= 5; ++k) {
    const bool underCursor = k == MenuCursor;
    const bool unavailable = k == 1 && LevelNumber == 1;
    if (underCursor) {
      gfx::SetTextStyle(gfx::StyleBold, 1);
      gfx::SetTextGradient(247, 241);
    }
    if (unavailable) gfx::SetTextGradient(196, 192);
    gfx::OutText(MenuText(kMenuItems[k - 1]), 4, page);
    if (underCursor) {
      gfx::SetTextStyle(gfx::StyleBold, 0);
      gfx::SetTextGradient(187, 191);
    }
    // Kept as the game always drew it: after an unavailable first item the
    // following items down to the cursor start from 188, not 187.
    if (unavailable) gfx::SetTextGradient(188, 191);
  }
}

void StartGame() {
  // After a game above level 1 the cursor waits on "Uusi Yritys".
  if (LevelNumber > 1) MenuCursor = 1;
  PlayGame();
  AfterGame();
}

void FatalStop(std::string_view file, std::initializer_list<std::string_view> lines) {
  // The host's keyboard must work after the end, whatever was installed.
  if (host::GetKeyVector() != nullptr) keyboard::RestoreKeyHandler();
  gfx::SetVideoMode(3);
  host::TextSetColor(11);
  for (std::string_view line : lines) {
    host::TextWrite(line);
    host::TextNewLine();
  }
  host::ExitMissingDataFile(file);
}

}  // namespace game
