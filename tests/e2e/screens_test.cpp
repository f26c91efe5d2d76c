// The main menu, the options screen, the code box and the level intro as
// shown, in each menu language, checked at the pixels their layout fixes: item
// places and gradients, bold on the cursor, labels and values, the box and its
// border; and English beside Finnish, differing only in the rows of texts.
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "support/harness.h"

namespace {

using namespace fixtures;

// What the screens say in one language, and how the run is told to speak it.
struct Language {
  const char* name;
  std::string header;             // the script's opening lines
  std::vector<std::string> args;  // on the command line
  ItemLengths items;
  std::array<std::string, 4> labels;
  std::array<std::string, 3> difficulty;  // StartLength 10, 40, 70
  std::string on, off, hint, codeLabel, introLevel, introCode;
};

const Language kFinnish = {"Finnish",
                           "",
                           {},
                           kFinnishItems,
                           {"Vaikeus aste: ", "Ker\x84ily: ", "Vertical Retrace: ", "Takaisin P\x84\x84valikkoon "},
                           {"Helppo", "Keskitaso", "Vaikea"},
                           "P\x84\x84ll\x84",
                           "Pois p\x84\x84lt\x84",
                           "\x1E ja \x1F valitsee, Enter vaihtaa",
                           "Anna koodi: ",
                           "Kentta:",
                           "Salasana:"};
// "Retry Level", "New Game", "Password", "Options", "Quit Game".
const Language kEnglish = {"English",
                           "language en\n",
                           {},
                           {11, 8, 8, 7, 9},
                           {"Difficulty: ", "Collect Mode: ", "Vertical Retrace: ", "Back to Main Menu "},
                           {"Easy", "Medium", "Hard"},
                           "On",
                           "Off",
                           "\x1E and \x1F select, Enter changes",
                           "Enter code: ",
                           "Level:",
                           "Password:"};
Language EnglishByOption() {
  Language l = kEnglish;
  l.name = "EnglishByOption";
  l.header.clear();
  l.args = {"--language", "en"};
  return l;
}

struct Shots {
  support::TempDir dir;
  support::Run run;
  std::map<std::string, support::IndexedImage> images;

  Shots(const std::string& script, const support::RunOptions& options = Fixtures()) {
    run = support::RunQuorvane(script, options, dir);
  }
  Shots(const Language& language, const std::string& script, support::RunOptions options = Fixtures()) {
    options.extraArgs.insert(options.extraArgs.end(), language.args.begin(), language.args.end());
    run = support::RunQuorvane(language.header + script, options, dir);
  }
  const support::IndexedImage& operator[](const std::string& name) {
    auto it = images.find(name);
    if (it == images.end()) {
      auto image = support::ReadIndexedPng(dir.path / (name + ".png"));
      EXPECT_TRUE(image) << name << ".png missing or not an indexed picture; stderr: " << run.err;
      if (!image) image.emplace(support::IndexedImage{320, 200, std::vector<uint8_t>(64000, 255), {}});
      it = images.emplace(name, *image).first;
    }
    return it->second;
  }
};

class Screens : public testing::TestWithParam<Language> {};

// Cursor on item `cursor`, item 1 available or not.
void ExpectMenu(const support::IndexedImage& shot, int cursor, bool firstAvailable, const Language& language) {
  bool afterUnavailable = false;
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE("item " + std::to_string(k));
    Gradient colours = kItem;
    if (k == cursor) {
      colours = kItemCursor;
    } else if (k == 1 && !firstAvailable) {
      colours = kItemUnavailable;
    } else if (afterUnavailable && k < cursor) {
      colours = kItemAfterUnavailable;
    }
    if (k == 1 && !firstAvailable) afterUnavailable = true;
    EXPECT_EQ(CheckItem(shot, k, k == cursor, colours, language.items), "");
  }
  // Nothing but the menu picture below the last item.
  for (int y = 164; y < 200; y += 5) EXPECT_EQ(shot.At(60, y), kMenuColour);
}

TEST_P(Screens, MainMenuCursorClampingAndKeysThatDoNothing) {
  const Language& l = GetParam();
  Shots shots(
      l, kPastTitle + "shot first.png\n" + "press Up\nwait 2\nshot up.png\n" +  // item 1 unavailable: stays on 2
             "press Kp2\npress KpEnter\npress Esc\npress Kp8\npress a\nwait 2\nshot keypad.png\n" +
             "press Down\npress Down\nwait 2\nshot four.png\n" + Repeat("press Down\n", 5) + "wait 2\nshot five.png\n" +
             "press Up\npress Up\npress Up\npress Up\npress Up\nwait 2\nshot back.png\n");
  ExpectMenu(shots["first"], 2, false, l);
  ExpectMenu(shots["up"], 2, false, l);
  ExpectMenu(shots["keypad"], 2, false, l);
  ExpectMenu(shots["four"], 4, false, l);  // items 2 and 3 from 188, item 5 from 187
  ExpectMenu(shots["five"], 5, false, l);
  ExpectMenu(shots["back"], 2, false, l);
  EXPECT_EQ(shots.run.exitCode, 3) << shots.run.err;  // the script ran out in the menu
}

TEST_P(Screens, AfterAGameAboveLevelOneTheCursorIsOnTheRetry) {
  const Language& l = GetParam();
  Shots shots(l, kPastTitle + "press Down\npress Enter\nwait 5\ntype 2907\npress Enter\n" + kPlayToMenu +
                     "shot retry.png\n" + "press Down\npress Down\npress Down\nwait 2\nshot four.png\n");
  ExpectMenu(shots["retry"], 1, true, l);
  ExpectMenu(shots["four"], 4, true, l);  // item 1 available: 187 for every other item
}

TEST_P(Screens, CodeBoxOverTheMenu) {
  const Language& l = GetParam();
  Shots shots(l, kPastTitle + "press Down\npress Enter\nwait 5\nshot empty.png\ntype 30\nwait 2\nshot typed.png\n" +
                     "type 12345\nwait 2\nshot full.png\npress Backspace\nwait 2\nshot back.png\n");
  for (const char* name : {"empty", "typed"}) {
    SCOPED_TRACE(name);
    const auto& shot = shots[name];
    // The double border, outer 74 and inner 63, and the box in colour 7.
    for (auto [x, y] : {std::pair{43, 63}, {273, 63}, {43, 80}, {273, 80}, {150, 63}, {150, 80}, {43, 70}, {273, 70}})
      EXPECT_EQ(shot.At(x, y), 74) << x << ", " << y;
    for (auto [x, y] : {std::pair{44, 64}, {272, 64}, {44, 79}, {272, 79}, {150, 64}, {150, 79}, {44, 70}, {272, 70}})
      EXPECT_EQ(shot.At(x, y), 63) << x << ", " << y;
    for (auto [x, y] : {std::pair{45, 65}, {270, 78}, {46, 70}, {260, 66}})
      EXPECT_EQ(shot.At(x, y), 7) << x << ", " << y;
    // Just outside: the menu as last shown, item 3 bold under the cursor.
    EXPECT_EQ(shot.At(42, 62), kMenuColour);
    EXPECT_EQ(shot.At(274, 81), kMenuColour);
    EXPECT_EQ(CheckItem(shot, 3, true, kItemCursor, l.items), "");
    EXPECT_EQ(CheckRomText(shot, 48, 65, l.codeLabel, 2, false, kCodeLabel, 7, 14), "");
  }
  // The typed text in colour 78 with the underscore after it; four at most.
  EXPECT_EQ(CheckRomText(shots["empty"], 180, 65, "_", 2, false, Flat(78), 7, 14), "");
  EXPECT_EQ(CheckRomText(shots["typed"], 180, 65, "30_", 2, false, Flat(78), 7, 14), "");
  EXPECT_EQ(CheckRomText(shots["full"], 180, 65, "3012_", 2, false, Flat(78), 7, 14), "");
  EXPECT_EQ(CheckRomText(shots["back"], 180, 65, "301_ ", 2, false, Flat(78), 7, 14), "");
}

struct OptionsView {
  int cursor;
  int difficulty;  // 0, 1, 2: StartLength 10, 40, 70
  bool collect, retrace;
};

void ExpectOptions(const support::IndexedImage& shot, const OptionsView& view, const Language& l) {
  for (int row = 1; row <= 4; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(CheckRomText(shot, 10, 10 + 20 * (row - 1), l.labels[row - 1], 2, row == view.cursor, kOptionLabel,
                           kOptionsColour),
              "");
  }
  EXPECT_EQ(CheckRomText(shot, 180, 15, l.difficulty[view.difficulty], 1, false, Flat(7), kOptionsColour), "");
  EXPECT_EQ(CheckRomText(shot, 180, 35, view.collect ? l.on : l.off, 1, false, Flat(7), kOptionsColour), "");
  EXPECT_EQ(CheckRomText(shot, 180, 55, view.retrace ? l.on : l.off, 1, false, Flat(7), kOptionsColour), "");
  EXPECT_EQ(CheckRomText(shot, 10, 100, l.hint, 1, false, kOptionHint, kOptionsColour), "");
  EXPECT_EQ(shot.At(300, 190), kOptionsColour);  // the options picture behind it all
}

TEST_P(Screens, OptionsCycleTogglesAndTheWaysBack) {
  const Language& l = GetParam();
  Shots shots(
      l, kPastTitle + "shot start.png\npress Down\npress Down\npress Enter\nwait 5\nshot visit.png\n" +
             "press Enter\nwait 2\nshot medium.png\npress Enter\nwait 2\nshot hard.png\npress Enter\nwait 2\nshot "
             "easy.png\n" +
             "press Up\nwait 2\nshot up.png\n" +
             "press Down\npress Enter\nwait 2\nshot collect.png\npress Down\npress Enter\nwait 2\nshot retrace.png\n" +
             "press Down\npress Down\npress Esc\npress Kp8\nwait 2\nshot last.png\n" +
             "press b\nwait 5\nshot menu.png\n" +
             "press Enter\nwait 5\nshot again.png\ntype B\nwait 5\nshot menu2.png\n" +
             "press Enter\nwait 5\npress Down\npress Down\npress Down\npress Enter\nwait 5\nshot menu3.png\n");
  ExpectOptions(shots["visit"], {1, 0, false, true}, l);      // QUORVA.INI starts with 1
  EXPECT_NE(shots["visit"].palette, shots["start"].palette);  // the options picture's own
  ExpectOptions(shots["medium"], {1, 1, false, true}, l);
  ExpectOptions(shots["hard"], {1, 2, false, true}, l);
  ExpectOptions(shots["easy"], {1, 0, false, true}, l);
  ExpectOptions(shots["up"], {1, 0, false, true}, l);
  ExpectOptions(shots["collect"], {2, 0, true, true}, l);
  ExpectOptions(shots["retrace"], {3, 0, true, false}, l);
  ExpectOptions(shots["last"], {4, 0, true, false}, l);  // Down stops on row 4; Esc does nothing
  // B, capital B and Enter on row 4 each lead back to the menu with the cursor
  // on item 4 and the menu's own palette; each visit starts on row 1.
  ExpectOptions(shots["again"], {1, 0, true, false}, l);
  for (const char* name : {"menu", "menu2", "menu3"}) {
    SCOPED_TRACE(name);
    ExpectMenu(shots[name], 4, false, l);
    EXPECT_EQ(shots[name].palette, shots["start"].palette);
  }
}

TEST_P(Screens, RetraceOffInTheConfigurationShowsOnTheOptionsScreen) {
  const Language& l = GetParam();
  Shots shots(l, kPastTitle + "press Down\npress Down\npress Enter\nwait 5\nshot visit.png\n", Fixtures("0"));
  ExpectOptions(shots["visit"], {1, 0, false, false}, l);
}

TEST_P(Screens, LevelIntroLabelsNumberAndCode) {
  const Language& l = GetParam();
  Shots shots(l, kPastTitle + "press Down\npress Enter\nwait 5\ntype 2907\npress Enter\nwait 60\nshot intro.png\n");
  const auto& shot = shots["intro"];
  EXPECT_EQ(CheckRomText(shot, 10, 20, l.introLevel, 2, false, kIntroLabel, 0), "");
  EXPECT_EQ(CheckRomText(shot, 10, 40, l.introCode, 2, false, kIntroLabel, 0), "");
  EXPECT_EQ(CheckRomText(shot, 100, 25, "3", 1, false, Flat(11), 0), "");
  EXPECT_EQ(CheckRomText(shot, 100, 45, "2907", 1, false, Flat(11), 0), "");
}

INSTANTIATE_TEST_SUITE_P(Languages, Screens, testing::Values(kFinnish, kEnglish, EnglishByOption()),
                         [](const testing::TestParamInfo<Language>& p) { return std::string(p.param.name); });

// The same keys in both languages give the same screens but for the texts: the
// layout, the pictures, the palettes and every pixel outside the rows the texts
// stand in are the original's.
TEST(Screens, EnglishDiffersFromFinnishOnlyInTheRowsOfTexts) {
  const std::string script =
      kPastTitle + "shot menu.png\npress Down\npress Down\npress Enter\nwait 5\nshot options.png\n" +
      "press Enter\npress Down\npress Down\nwait 2\nshot cursor.png\npress b\nwait 5\npress Up\npress Enter\n" +
      "wait 5\ntype 30\nwait 2\nshot code.png\ntype 71\npress Enter\nwait 60\nshot intro.png\n";
  Shots finnish(kFinnish, script), english(kEnglish, script);
  using Rows = std::vector<std::pair<int, int>>;  // first and last row of each text line
  const Rows menu = {{84, 163}};
  const Rows options = {{10, 25}, {30, 45}, {50, 65}, {70, 85}, {100, 107}};
  const struct {
    const char* shot;
    Rows rows;
  } cases[] = {
      {"menu", menu},
      {"options", options},
      {"cursor", options},
      {"code", {{65, 80}, {84, 163}}},  // the box's label, the menu below it
      {"intro", {{20, 35}, {40, 55}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shot);
    const auto &fi = finnish[c.shot], &en = english[c.shot];
    EXPECT_EQ(fi.palette, en.palette);
    int differing = 0;
    for (int y = 0; y < 200; ++y) {
      bool inText = false;
      for (auto [first, last] : c.rows) inText |= y >= first && y <= last;
      for (int x = 0; x < 320; ++x) {
        if (fi.At(x, y) == en.At(x, y)) continue;
        ++differing;
        ASSERT_TRUE(inText) << "a pixel outside the texts differs " << Where(x, y, en.At(x, y), fi.At(x, y));
      }
    }
    EXPECT_GT(differing, 100);  // the texts themselves do differ
  }
}

}  // namespace
