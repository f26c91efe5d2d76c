#include "game/levels.h"

#include <array>
#include <initializer_list>
#include <string>

#include "game/motion.h"
#include "game/play.h"
#include "game/state.h"
#include "game/texts.h"
#include "gfx/draw.h"
#include "gfx/screen.h"
#include "gfx/text.h"
#include "host/host.h"
#include "keyboard/keyboard.h"

namespace game {

const int16_t LevelCodes[9] = {3071, 6482, 2907, 5163, 7340, 4819, 1596, 6025, 8253};

namespace {

struct LevelStart {
  int16_t x, y, heading;
};
constexpr LevelStart kStarts[9] = {
    {30, 180, 0}, {30, 30, 0}, {120, 120, 270}, {30, 170, 0}, {20, 180, 270},
    {20, 90, 0},  {20, 30, 0}, {20, 100, 0},    {20, 20, 0},
};

using Colours = std::initializer_list<uint8_t>;
constexpr Colours kWall5 = {43, 42, 41, 42, 43};
constexpr Colours kWall4 = {42, 43, 43, 42};  // the bars of level 7

// A horizontal wall bar: one line per row, x from a to b, rows first, first + 1, ...
void HorizontalBar(int16_t a, int16_t b, int16_t firstRow, int step, Colours colours) {
  int row = firstRow;
  for (uint8_t c : colours) {
    gfx::DrawLine(a, static_cast<int16_t>(row), b, static_cast<int16_t>(row), c, gfx::DrawPage);
    row += step;
  }
}

// A vertical wall bar: one line per column, drawn from y a to y b (some bars
// are drawn upwards; the lines are the same, the order of the calls is kept).
void VerticalBar(int16_t firstColumn, int16_t a, int16_t b, Colours colours) {
  int column = firstColumn;
  for (uint8_t c : colours) {
    gfx::DrawLine(static_cast<int16_t>(column), a, static_cast<int16_t>(column), b, c, gfx::DrawPage);
    ++column;
  }
}

void Rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
  gfx::DrawRect(x1, y1, x2, y2, colour, gfx::DrawPage);
}

void DrawLevel6() {
  // Its own border: the last two frames end one column further right, so the
  // right wall is three columns thick and column 316 is play field. Kept.
  Rect(0, 199, 319, 11, 40);
  Rect(1, 198, 318, 12, 41);
  Rect(2, 197, 318, 13, 42);
  Rect(3, 196, 317, 14, 43);
  // Two frames whose rectangles are not concentric, as they always were.
  Rect(75, 120, 250, 70, 40);
  Rect(76, 119, 249, 69, 41);
  Rect(77, 118, 248, 68, 42);
  Rect(78, 117, 247, 67, 43);
  Rect(45, 40, 280, 145, 40);
  Rect(46, 41, 281, 146, 41);
  Rect(47, 42, 282, 147, 42);
  Rect(48, 43, 283, 148, 43);
  // The black band that cuts a passage through both frames.
  HorizontalBar(44, 283, 85, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

void DrawLevel7() {
  DrawBorder();
  HorizontalBar(4, 130, 50, 1, kWall4);
  VerticalBar(155, 83, 15, kWall4);
  HorizontalBar(40, 155, 83, -1, kWall4);
  VerticalBar(40, 83, 120, kWall4);
  HorizontalBar(190, 315, 50, 1, kWall4);
  VerticalBar(190, 50, 123, kWall4);
  HorizontalBar(90, 190, 120, 1, kWall4);
  VerticalBar(90, 120, 195, kWall4);
  OpenSideGates();
}

// The ceiling of level 5: one line per entry, CeilingTicks value -> row. Values
// 50k for k = 1..21 give rows 54..74, one extra entry 1051 gives row 75 a frame
// after 1050, and 50k for k = 22..59 give rows 76..113.
struct CeilingLine {
  int16_t ticks;
  int16_t row;
  uint8_t colour;
};

constexpr uint8_t CeilingColour(int row) {
  if (row == 112) return 43;  // the one line that breaks the stripes
  switch ((row - 54) % 4) {
    case 0: return 43;
    case 2: return 41;
    default: return 42;
  }
}

constexpr std::array<CeilingLine, 60> MakeCeilingTable() {
  std::array<CeilingLine, 60> table{};
  size_t n = 0;
  auto add = [&](int ticks, int row) {
    table[n++] = {static_cast<int16_t>(ticks), static_cast<int16_t>(row), CeilingColour(row)};
  };
  for (int k = 1; k <= 21; ++k) add(50 * k, 53 + k);
  add(1051, 75);
  for (int k = 22; k <= 59; ++k) add(50 * k, 54 + k);
  return table;
}

constexpr std::array<CeilingLine, 60> kCeiling = MakeCeilingTable();

void ShowIntroLine(uint16_t labelY, std::string_view label, uint16_t valueY, const std::string& value) {
  gfx::SetTextPos(10, labelY);
  gfx::SetTextGradient(50, 32);
  gfx::OutText(label, 2, gfx::VgaScreen);
  gfx::SetTextColor(11);
  gfx::SetTextPos(100, valueY);
  if (!value.empty()) gfx::OutText(value, 1, gfx::VgaScreen);
}

}  // namespace

void SetUpLevel() {
  Showing = Screen::Intro;
  gfx::ClearPage(gfx::VgaScreen, 0);
  TrailX[0] = 100;
  TrailY[0] = 100;

  const bool defined = LevelNumber >= 1 && LevelNumber <= 9;
  const std::string number = defined ? std::to_string(LevelNumber) : std::string();
  const std::string code = defined ? std::to_string(LevelCodes[LevelNumber - 1]) : std::string();
  ShowIntroLine(20, MenuText(Text::IntroLevel), 25, number);
  ShowIntroLine(40, MenuText(Text::IntroCode), 45, code);

  // Only Enter leaves the intro; the entry is read afresh on every pass, and
  // each pass lets a refresh go by so the wait never spins.
  while (keyboard::KeyTable[keyboard::kScanEnter] == 0) host::WaitNextRefresh();

  // All 65536 bytes: the first frame of the level finds nothing under its probes.
  gfx::ClearVideoMemory(gfx::VgaScreen);

  if (defined) {
    const LevelStart& start = kStarts[LevelNumber - 1];
    PlaceHead(start.x, start.y);
    Heading = start.heading;
    WormLength = static_cast<uint16_t>(StartLength);
    DrawLevelWalls(LevelNumber);
  }
  LevelNumber = static_cast<uint8_t>(LevelNumber + 1);
  LevelChange = false;
  Showing = Screen::Play;
}

void DrawBorder() {
  Rect(0, 199, 319, 11, 40);
  Rect(1, 198, 318, 12, 41);
  Rect(2, 197, 317, 13, 42);
  Rect(3, 196, 316, 14, 43);
}

void OpenSideGates() {
  for (int16_t y = 35; y <= 49; ++y) gfx::DrawLine(319, y, 315, y, 0, gfx::DrawPage);
  for (int16_t y = 35; y <= 49; ++y) gfx::DrawLine(0, y, 4, y, 0, gfx::DrawPage);
}

void DrawLevelWalls(uint8_t level) {
  switch (level) {
    case 1: DrawBorder(); break;
    case 2:
      DrawBorder();
      HorizontalBar(50, 281, 101, 1, {43, 42, 41, 41, 42, 43});
      break;
    case 3:
      DrawBorder();
      VerticalBar(60, 40, 160, kWall5);
      VerticalBar(250, 40, 160, kWall5);
      break;
    case 4:
      DrawBorder();
      HorizontalBar(4, 130, 50, 1, kWall5);
      VerticalBar(160, 50, 174, kWall5);
      HorizontalBar(190, 315, 50, 1, kWall5);
      OpenSideGates();
      break;
    case 5:
      DrawBorder();
      gfx::SetTextPos(10, 20);
      gfx::SetTextGradient(118, 124);
      gfx::OutText("        Quorvane By: -ZeZ-", 2, gfx::DrawPage);
      HorizontalBar(4, 315, 50, 1, kWall5);
      break;
    case 6: DrawLevel6(); break;
    case 7: DrawLevel7(); break;
    case 8:
      DrawBorder();
      VerticalBar(70, 195, 110, kWall5);
      VerticalBar(160, 195, 110, kWall5);
      VerticalBar(70, 15, 90, kWall5);
      VerticalBar(160, 15, 90, kWall5);
      VerticalBar(240, 15, 90, kWall5);
      VerticalBar(240, 195, 110, kWall5);
      break;
    case 9:
      DrawBorder();
      HorizontalBar(25, 295, 60, 1, kWall5);
      HorizontalBar(25, 295, 150, 1, kWall5);
      HorizontalBar(4, 150, 103, 1, kWall5);
      HorizontalBar(170, 315, 103, 1, kWall5);
      VerticalBar(78, 15, 30, kWall5);
      VerticalBar(258, 15, 30, kWall5);
      VerticalBar(78, 175, 195, kWall5);
      VerticalBar(258, 175, 195, kWall5);
      break;
    default: break;  // the empty levels after the ninth
  }
}

void LowerCeiling() {
  // Past 32767 the count turns negative (collect mode never ends the level);
  // the play loop then starts it again at 54.
  CeilingTicks = static_cast<int16_t>(CeilingTicks + 1);
  for (const CeilingLine& line : kCeiling) {
    if (line.ticks == CeilingTicks) {
      gfx::DrawLine(4, line.row, 315, line.row, line.colour, gfx::BackgroundPage);
      return;
    }
  }
}

}  // namespace game
