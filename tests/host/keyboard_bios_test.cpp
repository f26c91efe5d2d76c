// The BIOS buffer, DOS console input and the interrupt line, driven by scripts.
#include <gtest/gtest.h>

#include <vector>

#include "host/host.h"
#include "support/harness.h"

namespace {

// Scripts press keys on a fresh machine, and the tests check what comes out at three places: words
// from the BIOS buffer, characters from DOS console input, and raw bytes at a key handler. Later
// script events arrive as logical time moves, through a wait or a blocking read. The handler gets
// only the byte, so it collects into this shared vector, which must be emptied before each
// recording.
std::vector<uint8_t> received;
void Record(uint8_t byte) { received.push_back(byte); }

// The high byte of a word is the scan code, the low byte the character: 0x3062 is scan code 30h
// with 'b', and with Shift held it becomes 0x3042.
struct WordCase {
  const char* script;
  uint16_t word;
};

TEST(BiosKeyWords, UsLayoutWordsForTheKeysTheMenusCompare) {
  const WordCase cases[] = {
      {"press Up", 0x48E0},
      {"press Down", 0x50E0},
      {"press Enter", 0x1C0D},
      {"press b", 0x3062},
      {"down LShift\npress b", 0x3042},
      {"press Esc", 0x011B},
      {"press Kp8", 0x4800},
      {"press Kp2", 0x5000},
      {"press KpEnter", 0xE00D},
      {"press Backspace", 0x0E08},
      {"press Space", 0x3920},
      {"press F1", 0x3B00},
      {"press 4", 0x0534},
      {"down RShift\npress 4", 0x0524},
      {"press Del", 0x53E0},
      {"press F12", 0x8600},
      {"press KpPlus", 0x4E2B},
      // Alt before Ctrl before Shift; Ctrl and Alt give words of their own.
      {"down LCtrl\npress Enter", 0x1C0A},
      {"down LCtrl\npress Backspace", 0x0E7F},
      {"down LCtrl\npress Up", 0x8DE0},
      {"down LCtrl\npress Kp8", 0x8D00},
      {"down LCtrl\npress KpEnter", 0xE00A},
      {"down LAlt\npress KpEnter", 0xA600},
      {"down LCtrl\npress KpMinus", 0x8E00},
      {"down LAlt\npress Up", 0x9800},
      {"down LAlt\npress 1", 0x7800},
      {"down LAlt\npress Space", 0x3920},
      {"down LShift\npress Tab", 0x0F00},
      {"down LCtrl\ndown LAlt\npress b", 0x3000},
  };
  for (const auto& c : cases) {
    // Some scripts leave a modifier down, so each case needs its own machine. The modifier itself
    // puts no word in the buffer, so the first read gets the key under test.
    support::FreshMachine(c.script);
    EXPECT_EQ(host::BiosReadKey(), c.word) << c.script;
  }
}

TEST(BiosKeyWords, ModifierKeysAndCombinationsWithoutAWordPutNothingInTheBuffer) {
  // Ctrl+1 has no word, and Alt with a keypad digit only starts a character code.
  support::FreshMachine(
      "press LShift\npress LCtrl\npress LAlt\ndown LCtrl\npress 1\nup LCtrl\n"
      "down LAlt\npress Kp5\nup LAlt\npress a");
  // The closing a is a marker: any word left by the keys before it would come out here first.
  EXPECT_EQ(host::BiosReadKey(), 0x1E61);
}

TEST(BiosKeyWords, KeyAvailableDoesNotConsume) {
  support::FreshMachine("press a");
  EXPECT_TRUE(host::BiosKeyAvailable());
  EXPECT_TRUE(host::BiosKeyAvailable());
  EXPECT_EQ(host::BiosReadKey(), 0x1E61);
  EXPECT_FALSE(host::BiosKeyAvailable());
}

// Sixteen words, but head = tail means empty: fifteen keys wait, the rest are
// dropped; once one is read there is room for one more.
TEST(BiosKeyWords, TheBufferHoldsFifteenKeysAndDropsTheRest) {
  std::string script = "type abcdefghijklmnopq\nwait 5\ntype rs";
  support::FreshMachine(script);
  // 300 ms is about 21 refreshes. By then a to o fill the buffer and p and q are lost; r must
  // arrive only after the read below has freed a place, and s then finds it full again.
  host::WaitMicroseconds(300'000);
  std::string got;
  got += static_cast<char>(host::BiosReadKey() & 0xFF);
  host::WaitMicroseconds(300'000);
  while (host::BiosKeyAvailable()) got += static_cast<char>(host::BiosReadKey() & 0xFF);
  EXPECT_EQ(got, "abcdefghijklmnor");
}

TEST(DosConsoleInput, ExtendedKeysGiveZeroThenTheScanCode) {
  support::FreshMachine("press Up\npress Kp4\npress a\npress KpEnter");
  EXPECT_EQ(host::DosReadChar(), 0);
  EXPECT_EQ(host::DosReadChar(), 72);  // Up: character E0h counts as extended
  EXPECT_EQ(host::DosReadChar(), 0);
  EXPECT_EQ(host::DosReadChar(), 75);  // keypad 4 with NumLock off: character 00h
  EXPECT_EQ(host::DosReadChar(), 'a');
  EXPECT_EQ(host::DosReadChar(), 13);  // keypad Enter is E00Dh: its character is 0Dh
}

TEST(DosConsoleInput, TheScanCodeComesWithoutWaiting) {
  support::FreshMachine("wait 10\npress Up");
  EXPECT_EQ(host::DosReadChar(), 0);
  const uint64_t before = host::Now();
  EXPECT_EQ(host::DosReadChar(), 72);
  EXPECT_EQ(host::Now(), before);
}

TEST(DosConsoleInput, ALayoutCharacterReplacesTheUsOne) {
  // The number after the key is its character in decimal: 132 is 84h, the low byte of 0x2884.
  const WordCase cases[] = {
      {"down Apostrophe 132\nup Apostrophe", 0x2884},  // ä on a Finnish keyboard, at the US apostrophe
      {"down RAlt\ndown 2 64\nup 2", 0x0340},          // AltGr+2 types @ with the key's own scan code
  };
  for (const auto& c : cases) {
    support::FreshMachine(c.script);
    EXPECT_EQ(host::BiosReadKey(), c.word) << c.script;
  }
}

TEST(KeyInterruptLine, AHandlerGetsSetOneBytesAndTheBiosNothing) {
  support::FreshMachine("press a\npress Up\npress Pause\npress Kp8\nwait 2");
  received.clear();
  host::SetKeyVector(&Record);
  host::WaitMicroseconds(200'000);
  host::SetKeyVector(nullptr);
  // A release is the press code plus 80h (1Eh, 9Eh), with E0h before both for the grey Up but not
  // for Kp8. Pause accounts for the six bytes from E1h to C5h.
  const std::vector<uint8_t> expected = {0x1E, 0x9E, 0xE0, 0x48, 0xE0, 0xC8, 0xE1,
                                         0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0x48, 0xC8};
  EXPECT_EQ(received, expected);
  EXPECT_FALSE(host::BiosKeyAvailable());
}

TEST(KeyInterruptLine, EventsBelongToTheirTick) {
  support::FreshMachine("wait 5\ndown Right\nwait 3\nup Right");
  received.clear();
  host::SetKeyVector(&Record);
  std::vector<uint64_t> ticks;
  for (int i = 0; i < 12; ++i) {
    size_t before = received.size();
    host::WaitNextRefresh();
    if (received.size() != before) ticks.push_back(host::Tick());
  }
  host::SetKeyVector(nullptr);
  EXPECT_EQ(ticks, (std::vector<uint64_t>{5, 8}));
}

TEST(ScriptEnd, TheFirstBlockingReadAfterTheScriptEndsTheRun) {
  support::FreshMachine("press a\nwait 7");
  EXPECT_EQ(host::BiosReadKey(), 0x1E61);
  testing::internal::CaptureStderr();
  // The a is already read and no more keys can come, so a blocking read ends the run with code 3.
  // The press takes one tick and the wait seven, hence tick 8.
  EXPECT_EQ(support::ExitCodeOf([] { host::BiosReadKey(); }), 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "input ended at tick 8\n");
}

TEST(ScriptEnd, AScriptOfOnlyAWaitRunsToItsLastTick) {
  support::FreshMachine("wait 4");
  testing::internal::CaptureStderr();
  EXPECT_EQ(support::ExitCodeOf([] { host::BiosReadKey(); }), 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "input ended at tick 4\n");
}

TEST(ScriptEnd, WaitingWithoutReadingEndsAfterTenMinutesOfLogicalTime) {
  support::FreshMachine("");
  testing::internal::CaptureStderr();
  int code = support::ExitCodeOf([] {
    // The loop has no end of its own; the host must stop it. 600 s at 70.086 Hz is 42051.8
    // refreshes, so 42052 is the first one past ten minutes.
    for (;;) host::WaitNextRefresh();
  });
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 3);
  EXPECT_EQ(err, "input ended at tick 42052\n");
}

}  // namespace
