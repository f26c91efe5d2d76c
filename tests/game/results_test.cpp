// The quit sequence: the dissolve, the released pages, the credits, exit 0.
#include <string>

#include <gtest/gtest.h>

#include "game/random.h"
#include "game/results.h"
#include "gfx/screen.h"
#include "host/machine.h"
#include "support/harness.h"

namespace {

std::string TextRow(int row) {
  std::string line;
  for (const host::TextCell& cell : host::GetMachine().text[row]) line += static_cast<char>(cell.character);
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

int BlackPixels(const uint8_t* pixels) {
  int count = 0;
  for (int i = 0; i < 64000; ++i) count += pixels[i] == 0;
  return count;
}

TEST(QuitSequence, DissolvesOverAQuarterSecondThenShowsTheCredits) {
  support::TempDir dir;
  const std::string half = (dir.path / "half.png").string();
  support::FreshMachine("wait 9\nshot " + half + "\n");
  gfx::SetVideoMode(19);
  gfx::ClearPage(gfx::VgaScreen, 9);
  game::SeedRandom(12345);
  const uint64_t start = host::Now();

  EXPECT_EQ(support::ExitCodeOf(game::QuitSequence), 0);

  // 30000 pixels at random places of 319 x 199 cover about 23900 of them; the
  // last column and the last row are never reached.
  const uint8_t* screen = host::DisplayMemory();
  const int black = BlackPixels(screen);
  EXPECT_GT(black, 23000);
  EXPECT_LT(black, 24800);
  for (int y = 0; y < 200; ++y) ASSERT_EQ(screen[y * 320 + 319], 9) << "y " << y;
  for (int x = 0; x < 320; ++x) ASSERT_EQ(screen[199 * 320 + x], 9) << "x " << x;

  // Halfway through the 18 refreshes about half the pixels are drawn.
  auto shot = support::ReadIndexedPng(half);
  ASSERT_TRUE(shot);
  const int halfBlack = BlackPixels(shot->pixels.data());
  EXPECT_GT(halfBlack, 10000);
  EXPECT_LT(halfBlack, 17000);

  // 18 refreshes of dissolve, then one second with the credits on screen.
  const uint64_t elapsed = host::Now() - start;
  EXPECT_GE(elapsed, host::kUnitsPerSecond + 17 * host::kUnitsPerRefresh);
  EXPECT_LE(elapsed, host::kUnitsPerSecond + 18 * host::kUnitsPerRefresh);

  EXPECT_EQ(gfx::PageMemory(gfx::DrawPage), nullptr);
  EXPECT_EQ(gfx::PageMemory(gfx::BackgroundPage), nullptr);
  EXPECT_EQ(host::GetMachine().mode, 3);
  const char* credits[] = {
      "", "Ohjelmointi : Morvak", "Grafiikka   : Morvak", "Kentat      : Morvak", "", "Quorvanein versio 1.1", ""};
  for (int row = 0; row < 7; ++row) EXPECT_EQ(TextRow(row), credits[row]) << "row " << row;
  EXPECT_EQ(host::GetMachine().cursorRow, 6);
}

}  // namespace
