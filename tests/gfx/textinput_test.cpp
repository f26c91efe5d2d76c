// The text input line, driven by input scripts on a fresh headless machine: the
// returned text, the page afterwards (the saved background with the final text
// drawn over it, no traces of deleted characters) and the cursor.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "gfx/screen.h"
#include "gfx/text.h"
#include "gfx/textinput.h"
#include "host/testing.h"
#include "support/harness.h"

namespace {

using gfx::BackgroundPage;
using gfx::VgaScreen;

// A background in which every byte of a row differs from its neighbours, so a
// restore from the wrong offset or of the wrong length shows.
void FillPattern(gfx::PageHandle page) {
  uint8_t* p = gfx::PageMemory(page);
  for (int i = 0; i < gfx::kPageBytes; ++i) p[i] = static_cast<uint8_t>(i % 251);
}

// The page expected after the call: the pattern with `shown` drawn at (x0, y0).
void ExpectPageShows(const std::string& shown, uint8_t kind, uint16_t x0, uint16_t y0) {
  FillPattern(BackgroundPage);
  const uint16_t cx = gfx::TextCursorX, cy = gfx::TextCursorY;
  gfx::SetTextPos(x0, y0);
  gfx::OutText(shown, kind, BackgroundPage);
  gfx::SetTextPos(cx, cy);
  const uint8_t* got = gfx::PageMemory(VgaScreen);
  const uint8_t* want = gfx::PageMemory(BackgroundPage);
  int first = -1;
  for (int i = 0; i < gfx::kPageBytes && first < 0; ++i)
    if (got[i] != want[i]) first = i;
  EXPECT_EQ(first, -1) << "page differs at x " << first % 320 << " y " << first / 320 << " (expected \"" << shown
                       << "\")";
}

void StartLine(const std::string& script, uint16_t x0, uint16_t y0) {
  support::FreshMachine(script);
  gfx::GetRomFonts();
  gfx::SetTextColor(78);
  FillPattern(VgaScreen);
  gfx::SetTextPos(x0, y0);
}

struct Case {
  const char* name;
  std::string script;
  int16_t maxLength;
  std::string expected;
  uint8_t kind = 2;
  uint16_t x0 = 180, y0 = 65;
};

TEST(ReadTextLine, KeysEditTheLineAndEnterEndsIt) {
  const Case cases[] = {
      {"Enter first", "press Enter", 4, ""},
      {"backspace removes the last", "type 12\npress Backspace\npress Enter", 4, "1"},
      {"backspace on empty", "press Backspace\ntype a\npress Space\ntype b\npress Enter", 4, "a b"},
      {"fifth key ignored", "type 12345\npress Enter", 4, "1234"},
      {"accepted again after backspace", "type 12345\npress Backspace\ntype 67\npress Enter", 4, "1236"},
      {"maxLength 0", "type ab\npress Enter", 0, ""},
      {"maxLength 100 stops at 40", "type " + std::string(45, 'x') + "\npress Enter", 100, std::string(40, 'x'), 2, 0,
       20},
      {"codes 127..255 are characters", "down a 132\nup a\ndown a 127\nup a\ndown a 255\nup a\npress Enter", 4,
       "\x84\x7f\xff"},
      {"arrows append their scan code", "press Up\npress Left\npress Down\npress Enter", 4, "HKP"},
      {"control keys change nothing", "press Esc\npress Tab\ntype z\npress Enter", 4, "z"},
      // Ctrl+Backspace is DEL (127), a character; Ctrl+Enter is a line feed, not Enter.
      {"Ctrl+Backspace and Ctrl+Enter", "type 1\ndown LCtrl\npress Backspace\npress Enter\nup LCtrl\npress Enter", 4,
       "1\x7f"},
      {"8x8 font", "type Ok\npress Enter", 4, "Ok", 1},
      {"line at the foot of the page", "type abc\npress Backspace\npress Enter", 4, "ab", 2, 0, 190},
      // Past the right edge the glyphs' pixels wrap into the next rows; the
      // bottom row of the third block lands on row y0 + 16 left of x0, the far
      // end of the area saved from offset 320 * y0 + x0.
      {"wrap at the right edge",
       "down a 219\nup a\ndown a 219\nup a\ndown a 219\nup a\n"
       "press Backspace\npress Backspace\npress Backspace\npress Enter",
       4, "", 2, 300, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartLine(c.script, c.x0, c.y0);
    std::string got;
    ASSERT_EQ(support::ExitCodeOf([&] { got = gfx::ReadTextLine(c.kind, VgaScreen, c.maxLength); }), -1);
    EXPECT_EQ(got, c.expected);
    ExpectPageShows(c.expected, c.kind, c.x0, c.y0);
    EXPECT_EQ(gfx::TextCursorX, c.x0);
    EXPECT_EQ(gfx::TextCursorY, c.expected.empty() ? c.y0 : c.y0 + (c.kind == 1 ? 8 : 16));
  }
}

// While the line waits for a key it shows the text and the underscore over the
// restored background. The script ending stops the run at the next key read,
// leaving the page as it was drawn for that read.
TEST(ReadTextLine, RedrawsFromTheSavedBackgroundBeforeEveryKey) {
  const Case cases[] = {
      {"nothing typed", "", 4, "_"},
      {"12 then Backspace", "type 12\npress Backspace", 4, "1_"},
      {"full line", "type 98765", 4, "9876_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartLine(c.script, c.x0, c.y0);  // an empty script: the first key read ends the run
    EXPECT_EQ(support::ExitCodeOf([&] { gfx::ReadTextLine(c.kind, VgaScreen, c.maxLength); }), 3);
    ExpectPageShows(c.expected, c.kind, c.x0, c.y0);
  }
}

TEST(ReadTextLine, StylesAndColoursAreUsedAndKept) {
  StartLine("type 7\npress Enter", 100, 100);
  gfx::SetTextGradient(187, 191);
  gfx::SetTextStyle(gfx::StyleBold, 1);
  EXPECT_EQ(gfx::ReadTextLine(2, VgaScreen, 4), "7");
  ExpectPageShows("7", 2, 100, 100);  // drawn with the same bold gradient
  EXPECT_EQ(gfx::TextStyles[gfx::StyleBold], 1);
  EXPECT_EQ(gfx::TextColors[15], 191);
  gfx::SetTextStyle(gfx::StyleBold, 0);
}

TEST(ReadTextLine, NoMemoryForTheSaveAreaStopsWith203) {
  StartLine("press Enter", 180, 65);
  host::SetMemoryLimit(1000);
  EXPECT_EQ(support::ExitCodeOf([] { gfx::ReadTextLine(2, VgaScreen, 4); }), 203);
  host::SetMemoryLimit(SIZE_MAX);
}

}  // namespace
