// The options screen: difficulty, collect mode and retrace sync, in memory only.
#include "game/options.h"

#include <string_view>

#include "game/menu.h"
#include "game/state.h"
#include "game/texts.h"
#include "gfx/pcx.h"
#include "gfx/text.h"

namespace game {

namespace {

// Labels in the ROM 8x16 font; the last one ends with a blank.
constexpr Text kLabels[4] = {Text::LabelDifficulty, Text::LabelCollect, Text::LabelRetrace, Text::LabelBack};
constexpr uint16_t kLabelY[4] = {10, 30, 50, 70};
// Only three entries, since the last row has no value. Each value sits 5 pixels below the top of
// its label.
constexpr uint16_t kValueY[3] = {15, 35, 55};

std::string_view OnOff(bool on) { return MenuText(on ? Text::ValueOn : Text::ValueOff); }

std::string_view Difficulty() {
  switch (StartLength) {
    case 10: return MenuText(Text::ValueEasy);
    case 40: return MenuText(Text::ValueMedium);
    case 70: return MenuText(Text::ValueHard);
    default: return "";  // any other length shows no value
  }
}

// Starts each pass from the clean picture in BackgroundPage, so old values and the old bold row
// vanish, and shows the page only once it is complete.
void DrawOptions() {
  gfx::CopyPage(gfx::BackgroundPage, gfx::DrawPage);
  for (int16_t row = 1; row <= 4; ++row) {
    gfx::SetTextGradient(40, 31);
    gfx::SetTextPos(10, kLabelY[row - 1]);
    if (row == OptionsCursor) gfx::SetTextStyle(gfx::StyleBold, 1);
    gfx::OutText(MenuText(kLabels[row - 1]), 2, gfx::DrawPage);
    if (row == OptionsCursor) gfx::SetTextStyle(gfx::StyleBold, 0);
    // Must come before the value is drawn: kValueY[3] would be past the end.
    if (row == 4) continue;
    gfx::SetTextPos(180, kValueY[row - 1]);
    gfx::SetTextColor(7);
    const std::string_view value = row == 1 ? Difficulty() : OnOff(row == 2 ? CollectMode : RetraceSync);
    gfx::OutText(value, 1, gfx::DrawPage);
  }
  gfx::SetTextPos(10, 100);
  gfx::SetTextGradient(50, 40);
  gfx::OutText(MenuText(Text::OptionsHint), 1, gfx::DrawPage);
  gfx::CopyPage(gfx::DrawPage, gfx::VgaScreen);
}

}  // namespace

// Overwrites both DrawPage and BackgroundPage; MainMenu reloads its picture into them after the
// return.
void OptionsScreen() {
  Showing = Screen::Options;
  gfx::ClearPage(gfx::VgaScreen, 0);
  gfx::LoadPcx("zazid2.pcx", gfx::BackgroundPage);
  OptionsCursor = 1;

  for (;;) {
    DrawOptions();
    uint16_t key = gfx::ReadKeyExtended();
    if (key == KeyUp) --OptionsCursor;
    if (key == KeyDown) ++OptionsCursor;
    if (key == KeyEnter) {
      switch (OptionsCursor) {
        // Steps 10, 40, 70; the next step gives 100, which the check below turns back to 10 before
        // the redraw.
        case 1: StartLength += 30; break;
        case 2: CollectMode = !CollectMode; break;
        case 3: RetraceSync = !RetraceSync; break;
        case 4: key = KeyLowerB; break;  // the last row leaves like the B key
        default: break;
      }
    }
    // The cursor stops at the first and last rows instead of wrapping round.
    if (OptionsCursor < 1) OptionsCursor = 1;
    if (OptionsCursor > 4) OptionsCursor = 4;
    if (StartLength > 70) StartLength = 10;
    // Tested after the switch, so that Enter on row 4 leaves in the same pass.
    if (key == KeyLowerB || key == KeyUpperB) return;
  }
}

}  // namespace game
