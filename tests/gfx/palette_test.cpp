// The DAC entries, the saved copy and the two fades, on a fresh headless machine.
#include "gfx/palette.h"

#include <gtest/gtest.h>

#include <array>

#include "host/host.h"
#include "support/harness.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

Rgb Entry(uint8_t index) {
  Rgb c;
  gfx::GetPaletteEntry(index, c[0], c[1], c[2]);
  return c;
}

void Set(uint8_t index, Rgb c) { gfx::SetPaletteEntry(index, c[0], c[1], c[2]); }

// A table with every component value 0..63 somewhere in it.
Rgb Varied(int i) {
  return {static_cast<uint8_t>(i % 64), static_cast<uint8_t>((i * 7 + 3) % 64), static_cast<uint8_t>(63 - i % 64)};
}

// A keyboard handler that samples one DAC entry when the script's key arrives.
// Script keys are delivered at the start of a refresh, inside the fade's retrace
// wait, so the sample shows the table as the steps before that refresh left it.
uint8_t sampledIndex = 0;
Rgb sampled{};
void SampleEntry(uint8_t) { sampled = Entry(sampledIndex); }

TEST(Palette, EntryReadsBackWhatWasSet) {
  support::FreshMachine();
  const std::array<std::pair<uint8_t, Rgb>, 4> cases = {
      {{0, {0, 0, 0}}, {1, {63, 63, 63}}, {128, {1, 32, 62}}, {255, {63, 0, 17}}}};
  for (const auto& [index, colour] : cases) Set(index, colour);
  for (const auto& [index, colour] : cases) EXPECT_EQ(Entry(index), colour) << "entry " << int(index);
}

TEST(Palette, SavePaletteCopiesAllEntriesWithoutWaiting) {
  support::FreshMachine();
  for (int i = 0; i < 256; ++i) Set(static_cast<uint8_t>(i), Varied(i));
  const uint64_t before = host::Now();
  gfx::SavePalette();
  EXPECT_EQ(host::Now(), before);
  for (int i = 0; i < 256; ++i) {
    const Rgb saved = {gfx::SavedPalette[3 * i], gfx::SavedPalette[3 * i + 1], gfx::SavedPalette[3 * i + 2]};
    ASSERT_EQ(saved, Varied(i)) << "entry " << i;
  }
}

TEST(Palette, BlackPaletteWaitsOneRetraceThenBlanksEveryEntryIncludingZero) {
  support::FreshMachine();
  for (int i = 0; i < 256; ++i) Set(static_cast<uint8_t>(i), {63, 40, 9});
  host::WaitMicroseconds(5000);  // part way into refresh 0, after its retrace
  gfx::BlackPalette();
  EXPECT_EQ(host::Tick(), 1u);
  EXPECT_TRUE(host::InRetrace());
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Entry(static_cast<uint8_t>(i)), (Rgb{0, 0, 0})) << "entry " << i;
}

TEST(Palette, FadeOutBlanksEntriesOneToLastAndLeavesEntryZero) {
  support::FreshMachine();
  for (int i = 1; i < 256; ++i) Set(static_cast<uint8_t>(i), Varied(i));
  Set(0, {10, 20, 30});
  Set(7, {63, 63, 63});
  const uint64_t start = host::Tick();
  gfx::FadeOut();
  EXPECT_EQ(host::Tick() - start, 64u);
  EXPECT_EQ(Entry(0), (Rgb{10, 20, 30}));
  for (int i = 1; i < 256; ++i) ASSERT_EQ(Entry(static_cast<uint8_t>(i)), (Rgb{0, 0, 0})) << "entry " << i;
}

TEST(Palette, FadeOutLowersEachComponentOneUnitPerRefresh) {
  support::FreshMachine("wait 10\ndown a\n");
  Set(7, {63, 5, 0});
  host::SetKeyVector(SampleEntry);
  sampledIndex = 7;
  gfx::FadeOut();  // steps at ticks 1..64; the sample at tick 10 follows nine of them
  EXPECT_EQ(sampled, (Rgb{54, 0, 0}));
}

TEST(Palette, FadeInFromBlackReachesSavedPaletteInSixtyFourRefreshes) {
  support::FreshMachine("wait 10\ndown a\n");
  for (int i = 0; i < 256; ++i) Set(static_cast<uint8_t>(i), Varied(i));
  Set(7, {63, 5, 0});
  gfx::SavePalette();
  for (int i = 0; i < 256; ++i) Set(static_cast<uint8_t>(i), {0, 0, 0});
  host::SetKeyVector(SampleEntry);
  sampledIndex = 7;
  const uint64_t start = host::Tick();
  gfx::FadeIn();
  EXPECT_EQ(host::Tick() - start, 64u);
  EXPECT_EQ(sampled, (Rgb{9, 5, 0}));  // after nine steps
  for (int i = 0; i < 256; ++i) {
    const Rgb saved = {gfx::SavedPalette[3 * i], gfx::SavedPalette[3 * i + 1], gfx::SavedPalette[3 * i + 2]};
    ASSERT_EQ(Entry(static_cast<uint8_t>(i)), saved) << "entry " << i;
  }
}

TEST(Palette, FadeInNeverLowersAComponentAndStillTakesSixtyFourRefreshes) {
  support::FreshMachine();
  for (int i = 0; i < 256; ++i) Set(static_cast<uint8_t>(i), Varied(i));
  gfx::SavePalette();
  Set(3, {63, 63, 63});  // above its saved value in every component
  Set(4, {0, 63, 0});    // above in green only: red and blue still rise
  const Rgb saved4 = {gfx::SavedPalette[12], gfx::SavedPalette[13], gfx::SavedPalette[14]};
  const uint64_t start = host::Tick();
  gfx::FadeIn();
  EXPECT_EQ(host::Tick() - start, 64u);
  EXPECT_EQ(Entry(3), (Rgb{63, 63, 63}));
  EXPECT_EQ(Entry(4), (Rgb{saved4[0], 63, saved4[2]}));
  for (int i = 5; i < 256; ++i) ASSERT_EQ(Entry(static_cast<uint8_t>(i)), Varied(i)) << "entry " << i;
}

}  // namespace
