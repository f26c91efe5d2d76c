#include "program_holds.h"

#include "game/score.h"
#include "game/state.h"

uint64_t ShownScore() {
  uint64_t count = 0;
  for (int k = 9; k >= 0; --k) count = count * 10 + game::ScoreDigits[k];
  return count * 10;
}

platform::SlotHolds ProgramHolds() {
  platform::SlotHolds h;
  // LevelNumber is the level set up next: an intro shows it, play is on the one before.
  // The score counts where a game is under way or just over.
  const auto score = static_cast<int64_t>(ShownScore());
  switch (game::Showing) {
    case game::Screen::StartUp: h.screen = "start"; break;
    case game::Screen::Title: h.screen = "title"; break;
    case game::Screen::Menu: h.screen = "menu"; break;
    case game::Screen::Options: h.screen = "options"; break;
    case game::Screen::CodeEntry: h.screen = "code"; break;
    case game::Screen::Intro:
      h.screen = "intro";
      h.level = game::LevelNumber;
      h.score = score;
      break;
    case game::Screen::Play:
      h.screen = "play";
      h.level = game::LevelNumber - 1;
      h.score = score;
      break;
    case game::Screen::End:
      h.screen = "end";
      h.score = score;
      break;
    case game::Screen::Results:
      h.screen = "results";
      h.score = score;
      break;
    case game::Screen::Credits: h.screen = "credits"; break;
  }
  return h;
}
