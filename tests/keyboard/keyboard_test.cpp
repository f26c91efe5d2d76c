// The key table during a game, fed through the host's interrupt line.
#include <gtest/gtest.h>

#include "host/host.h"
#include "keyboard/keyboard.h"
#include "support/harness.h"

namespace {

using keyboard::KeyTable;

TEST(KeyTable, HandlerSetsAndClearsEntriesByScanCode) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint8_t index;
    uint8_t value;
  };
  const Case cases[] = {
      {{0x4D}, 77, 1},              // Right down
      {{0x4D, 0x4D, 0x4D}, 77, 1},  // auto-repeat keeps it down
      {{0x4D, 0xCD}, 77, 0},        // released
      {{0xE0, 0x4B}, 75, 1},        // the grey Left steers like the keypad's
      {{0xE0, 0x1C}, 28, 1},        // keypad Enter sets the Enter entry
      {{0x60}, 96, 1},
      {{0x60, 0xE0}, 96, 0},  // prefix E0h clears entry 96
      {{0x61, 0xE1}, 97, 0},  // E1h clears entry 97
  };
  for (const auto& c : cases) {
    keyboard::ClearKeyTable();
    for (uint8_t b : c.bytes) keyboard::KeyHandler(b);
    EXPECT_EQ(KeyTable[c.index], c.value);
  }
}

TEST(KeyTable, AKeyHeldBeforeInstallingReadsZeroUntilPressedAgain) {
  support::FreshMachine("down Right\nwait 2\nup Right\nwait 2\ndown Right\nwait 2");
  host::WaitNextRefresh();
  keyboard::ClearKeyTable();
  keyboard::InstallKeyHandler();
  host::WaitNextRefresh();
  EXPECT_EQ(KeyTable[77], 0);
  host::WaitMicroseconds(60'000);  // up at tick 2, down again at tick 4
  EXPECT_EQ(KeyTable[77], 1);
  keyboard::RestoreKeyHandler();
  EXPECT_EQ(host::GetKeyVector(), nullptr);
}

TEST(KeyTable, LeftAndRightTogetherAreBothHeld) {
  support::FreshMachine("down Left\ndown Right\nwait 1");
  keyboard::ClearKeyTable();
  keyboard::InstallKeyHandler();
  host::WaitNextRefresh();
  EXPECT_EQ(KeyTable[75], 1);
  EXPECT_EQ(KeyTable[77], 1);
  EXPECT_FALSE(host::BiosKeyAvailable());
  keyboard::RestoreKeyHandler();
}

}  // namespace
