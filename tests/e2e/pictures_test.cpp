// The free data set's pictures in the run's language: an English run shows
// the title, the main menu and the end picture with English words, and those
// differ from the Finnish ones where the words stand and nowhere else; a data
// set without the English pictures (a player's own) shows its own pictures in
// every language.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "support/harness.h"

namespace {

// The title, the main menu, a game ended at once with Esc, the end picture.
const std::string kScript =
    "wait 10\nshot title.png\npress Space\nwait 200\nshot menu.png\npress Enter\nwait 30\nhold Enter 2\n"
    "wait 60\nhold Esc 3\nwait 300\nshot end.png\n";

const std::vector<std::string> kEnglishPictures = {"alku2.en.pcx", "menu.en.pcx", "loppu.en.pcx"};

struct Box {
  const char* what;
  int x1, y1, x2, y2;
  bool Holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// Where the words stand, with their rims.
const Box kVersion = {"the version line", 112, 85, 212, 98};
const Box kPressAnyKey = {"press any key", 68, 179, 252, 199};
const Box kHeading = {"the menu's heading", 112, 62, 216, 81};
const Box kGameOver = {"game over", 0, 10, 319, 86};
const Box kMenuItems = {"the menu's items", 28, 84, 291, 163};  // the program's own texts

struct Shots {
  support::TempDir dir;
  support::Run run;
  Shots(const std::vector<std::string>& args, const std::vector<std::string>& remove) {
    support::RunOptions options;
    options.extraArgs = args;
    options.remove = remove;
    run = support::RunQuorvane(kScript, options, dir);
  }
  support::IndexedImage operator[](const std::string& shot) const {
    auto image = support::ReadIndexedPng(dir.path / (shot + ".png"));
    EXPECT_TRUE(image) << shot << ".png missing; stderr: " << run.err;
    return image.value_or(support::IndexedImage{320, 200, std::vector<uint8_t>(64000, 255), {}});
  }
};

struct Screen {
  const char* shot;
  std::vector<Box> differ;  // each holds pixels that differ, and every differing pixel is in one
};

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> remove;
  std::vector<Screen> screens;
};

TEST(Pictures, EachLanguageShowsItsWordsAndOnlyTheWordsDiffer) {
  const Shots finnish({}, {});
  ASSERT_EQ(finnish.run.exitCode, 3) << finnish.run.err;
  const Case cases[] = {
      {"English",
       {"--language", "en"},
       {},
       {{"title", {kVersion, kPressAnyKey}}, {"menu", {kHeading, kMenuItems}}, {"end", {kGameOver, kPressAnyKey}}}},
      // A data set without the English pictures: its own pictures, the
      // program's texts in English.
      {"English without English pictures",
       {"--language", "en"},
       kEnglishPictures,
       {{"title", {}}, {"menu", {kMenuItems}}, {"end", {}}}},
      // A Finnish run never reads them.
      {"Finnish without English pictures", {}, kEnglishPictures, {{"title", {}}, {"menu", {}}, {"end", {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shots other(c.args, c.remove);
    ASSERT_EQ(other.run.exitCode, 3) << other.run.err;
    for (const Screen& s : c.screens) {
      SCOPED_TRACE(s.shot);
      const support::IndexedImage fi = finnish[s.shot], got = other[s.shot];
      EXPECT_EQ(fi.palette, got.palette);
      std::vector<int> differing(s.differ.size(), 0);
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
          if (fi.At(x, y) == got.At(x, y)) continue;
          bool inWords = false;
          for (size_t i = 0; i < s.differ.size(); ++i)
            if (s.differ[i].Holds(x, y)) ++differing[i], inWords = true;
          ASSERT_TRUE(inWords) << "a pixel outside the words differs "
                               << fixtures::Where(x, y, got.At(x, y), fi.At(x, y));
        }
      for (size_t i = 0; i < s.differ.size(); ++i) EXPECT_GT(differing[i], 40) << s.differ[i].what << " is the same";
    }
  }
}

}  // namespace
