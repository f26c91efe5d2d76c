// The game's graphics-mode texts, Finnish as the game always was and English.
#include "game/texts.h"

#include "host/host.h"

namespace game {

// Every text is drawn 8 pixels a character: a text must leave the room of its
// row free where it is drawn, or it would run into the next thing on screen.
// The rooms, by where the texts stand:
// - menu items at x 40 in the menu's panel, whose inside starts 12 pixels to
//   the left: the same margin on the right leaves 240;
// - option labels at x 10 up to the values at x 180 (170); the last row has
//   no value and may run to 10 pixels short of the right edge (300);
// - option values at x 180, the same margin: 130; the hint at x 10: 300;
// - the code box's label at x 48 up to the typed text at x 180: 132;
// - the intro's labels at x 10 up to the level's number and code at x 100: 90.
constexpr TextRow kMenuTexts[static_cast<size_t>(Text::kCount)] = {
    {{"Uusi Yritys", "Retry Level"}, 240, true},
    {{"Aloita uusi peli", "New Game"}, 240, true},
    {{"Salasana", "Password"}, 240, true},
    {{"S\x84\x84"
      "d\x94t",
      "Options"},
     240,
     true},
    {{"Lopeta peli", "Quit Game"}, 240, true},
    {{"Vaikeus aste: ", "Difficulty: "}, 170, true},
    {{"Ker\x84ily: ", "Collect Mode: "}, 170, true},
    {{"Vertical Retrace: ", "Vertical Retrace: "}, 170, true},
    {{"Takaisin P\x84\x84valikkoon ", "Back to Main Menu "}, 300, true},
    {{"Helppo", "Easy"}, 130, false},
    {{"Keskitaso", "Medium"}, 130, false},
    {{"Vaikea", "Hard"}, 130, false},
    {{"P\x84\x84ll\x84", "On"}, 130, false},
    {{"Pois p\x84\x84lt\x84", "Off"}, 130, false},
    // Characters 30 and 31 are the ROM font's triangles standing for Up and Down.
    {{"\x1E ja \x1F valitsee, Enter vaihtaa", "\x1E and \x1F select, Enter changes"}, 300, false},
    {{"Anna koodi: ", "Enter code: "}, 132, false},
    {{"Kentta:", "Level:"}, 90, false},
    {{"Salasana:", "Password:"}, 90, false},
};

namespace {

constexpr bool EveryTextFits() {
  for (const TextRow& row : kMenuTexts)
    for (std::string_view text : row.text)
      if (text.empty() || 8 * text.size() + (row.bold ? 1 : 0) > row.room) return false;
  return true;
}
static_assert(EveryTextFits(), "a text is longer than the room where it is drawn");

}  // namespace

std::string_view MenuText(Text id) {
  const uint8_t language = host::MenuLanguage();
  return kMenuTexts[static_cast<size_t>(id)].text[language < kLanguageCount ? language : 0];
}

}  // namespace game
