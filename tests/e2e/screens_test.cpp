// The main menu, the options screen and the code box as shown, checked at the
// pixels their layout fixes: item places and gradients, bold on the cursor,
// labels and values, the box and its border.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "support/harness.h"

namespace {

using namespace fixtures;

struct Shots {
  support::TempDir dir;
  support::Run run;
  std::map<std::string, support::IndexedImage> images;

  Shots(const std::string& script, const support::RunOptions& options = Fixtures()) {
    run = support::RunQuorvane(script, options, dir);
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

// Cursor on item `cursor`, item 1 available or not.
void ExpectMenu(const support::IndexedImage& shot, int cursor, bool firstAvailable) {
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
    EXPECT_EQ(CheckItem(shot, k, k == cursor, colours), "");
  }
  // Nothing but the menu picture below the last item.
  for (int y = 164; y < 200; y += 5) EXPECT_EQ(shot.At(60, y), kMenuColour);
}

TEST(Screens, MainMenuCursorClampingAndKeysThatDoNothing) {
  Shots shots(kPastTitle + "shot first.png\n" + "press Up\nwait 2\nshot up.png\n" +  // item 1 unavailable: stays on 2
              "press Kp2\npress KpEnter\npress Esc\npress Kp8\npress a\nwait 2\nshot keypad.png\n" +
              "press Down\npress Down\nwait 2\nshot four.png\n" + Repeat("press Down\n", 5) +
              "wait 2\nshot five.png\n" + "press Up\npress Up\npress Up\npress Up\npress Up\nwait 2\nshot back.png\n");
  ExpectMenu(shots["first"], 2, false);
  ExpectMenu(shots["up"], 2, false);
  ExpectMenu(shots["keypad"], 2, false);
  ExpectMenu(shots["four"], 4, false);  // items 2 and 3 from 188, item 5 from 187
  ExpectMenu(shots["five"], 5, false);
  ExpectMenu(shots["back"], 2, false);
  EXPECT_EQ(shots.run.exitCode, 3) << shots.run.err;  // the script ran out in the menu
}

TEST(Screens, AfterAGameAboveLevelOneTheCursorIsOnTheRetry) {
  Shots shots(kPastTitle + "press Down\npress Enter\nwait 5\ntype 2907\npress Enter\n" + kPlayToMenu +
              "shot retry.png\n" + "press Down\npress Down\npress Down\nwait 2\nshot four.png\n");
  ExpectMenu(shots["retry"], 1, true);
  ExpectMenu(shots["four"], 4, true);  // item 1 available: 187 for every other item
}

TEST(Screens, CodeBoxOverTheMenu) {
  Shots shots(kPastTitle + "press Down\npress Enter\nwait 5\nshot empty.png\ntype 30\nwait 2\nshot typed.png\n" +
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
    EXPECT_EQ(CheckItem(shot, 3, true, kItemCursor), "");
    EXPECT_EQ(CheckRomText(shot, 48, 65, "Anna koodi: ", 2, false, kCodeLabel, 7, 14), "");
  }
  // The typed text in colour 78 with the underscore after it; four at most.
  EXPECT_EQ(CheckRomText(shots["empty"], 180, 65, "_", 2, false, Flat(78), 7, 14), "");
  EXPECT_EQ(CheckRomText(shots["typed"], 180, 65, "30_", 2, false, Flat(78), 7, 14), "");
  EXPECT_EQ(CheckRomText(shots["full"], 180, 65, "3012_", 2, false, Flat(78), 7, 14), "");
  EXPECT_EQ(CheckRomText(shots["back"], 180, 65, "301_ ", 2, false, Flat(78), 7, 14), "");
}

const std::string kOff = "Pois p\x84\x84lt\x84";
const std::string kOn = "P\x84\x84ll\x84";

struct OptionsView {
  int cursor;
  const char* difficulty;
  std::string collect, retrace;
};

void ExpectOptions(const support::IndexedImage& shot, const OptionsView& view) {
  const char* labels[4] = {"Vaikeus aste: ", "Ker\x84ily: ", "Vertical Retrace: ", "Takaisin P\x84\x84valikkoon "};
  for (int row = 1; row <= 4; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(CheckRomText(shot, 10, 10 + 20 * (row - 1), labels[row - 1], 2, row == view.cursor, kOptionLabel,
                           kOptionsColour),
              "");
  }
  EXPECT_EQ(CheckRomText(shot, 180, 15, view.difficulty, 1, false, Flat(7), kOptionsColour), "");
  EXPECT_EQ(CheckRomText(shot, 180, 35, view.collect, 1, false, Flat(7), kOptionsColour), "");
  EXPECT_EQ(CheckRomText(shot, 180, 55, view.retrace, 1, false, Flat(7), kOptionsColour), "");
  EXPECT_EQ(CheckRomText(shot, 10, 100, "\x1E ja \x1F valitsee, Enter vaihtaa", 1, false, kOptionHint, kOptionsColour),
            "");
  EXPECT_EQ(shot.At(300, 190), kOptionsColour);  // the options picture behind it all
}

TEST(Screens, OptionsCycleTogglesAndTheWaysBack) {
  Shots shots(
      kPastTitle + "shot start.png\npress Down\npress Down\npress Enter\nwait 5\nshot visit.png\n" +
      "press Enter\nwait 2\nshot medium.png\npress Enter\nwait 2\nshot hard.png\npress Enter\nwait 2\nshot easy.png\n" +
      "press Up\nwait 2\nshot up.png\n" +
      "press Down\npress Enter\nwait 2\nshot collect.png\npress Down\npress Enter\nwait 2\nshot retrace.png\n" +
      "press Down\npress Down\npress Esc\npress Kp8\nwait 2\nshot last.png\n" + "press b\nwait 5\nshot menu.png\n" +
      "press Enter\nwait 5\nshot again.png\ntype B\nwait 5\nshot menu2.png\n" +
      "press Enter\nwait 5\npress Down\npress Down\npress Down\npress Enter\nwait 5\nshot menu3.png\n");
  ExpectOptions(shots["visit"], {1, "Helppo", kOff, kOn});    // QUORVA.INI starts with 1
  EXPECT_NE(shots["visit"].palette, shots["start"].palette);  // the options picture's own
  ExpectOptions(shots["medium"], {1, "Keskitaso", kOff, kOn});
  ExpectOptions(shots["hard"], {1, "Vaikea", kOff, kOn});
  ExpectOptions(shots["easy"], {1, "Helppo", kOff, kOn});
  ExpectOptions(shots["up"], {1, "Helppo", kOff, kOn});
  ExpectOptions(shots["collect"], {2, "Helppo", kOn, kOn});
  ExpectOptions(shots["retrace"], {3, "Helppo", kOn, kOff});
  ExpectOptions(shots["last"], {4, "Helppo", kOn, kOff});  // Down stops on row 4; Esc does nothing
  // B, capital B and Enter on row 4 each lead back to the menu with the cursor
  // on item 4 and the menu's own palette; each visit starts on row 1.
  ExpectOptions(shots["again"], {1, "Helppo", kOn, kOff});
  for (const char* name : {"menu", "menu2", "menu3"}) {
    SCOPED_TRACE(name);
    ExpectMenu(shots[name], 4, false);
    EXPECT_EQ(shots[name].palette, shots["start"].palette);
  }
}

TEST(Screens, RetraceOffInTheConfigurationShowsOnTheOptionsScreen) {
  Shots shots(kPastTitle + "press Down\npress Down\npress Enter\nwait 5\nshot visit.png\n", Fixtures("0"));
  ExpectOptions(shots["visit"], {1, "Helppo", kOff, kOff});
}

}  // namespace
