// The machine as one value: a copy taken mid-run and put back replays the run,
// and a reset is a machine as it powers on.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gfx/screen.h"
#include "host/host.h"
#include "host/keys.h"
#include "host/machine.h"
#include "host/testing.h"
#include "platform/picture/screenshot.h"
#include "support/harness.h"

namespace {

using host::keys::LShift;

// One refresh of a small program whose whole state is the machine's: it
// paints with the keys waiting and with the time, and turns the palette.
void Step() {
  uint8_t* d = host::DisplayMemory();
  while (host::BiosKeyAvailable()) {
    const uint16_t word = host::BiosReadKey();
    d[word % host::kScreenBytes] ^= static_cast<uint8_t>(word >> 8 | 1);
  }
  const uint64_t t = host::Tick();
  d[(t * 977 + d[t % 320]) % host::kScreenBytes] += static_cast<uint8_t>(t | 1);
  uint8_t r, g, b;
  host::GetDacEntry(static_cast<uint8_t>(t), r, g, b);
  host::SetDacEntry(static_cast<uint8_t>(t), g + 1, b, r);
  host::WaitMicroseconds(3000);  // into the refresh: not every wait lands on its start
  host::WaitNextRefresh();
}

struct Stretch {
  uint8_t pendingScan = 0;
  std::vector<uint64_t> hashes;
  std::vector<uint8_t> hundredths;
  std::unique_ptr<host::Machine> end;
};

// The rest of the run from a snapshot: the extended key's scan code still
// waiting for DosReadChar, the keys in the buffer, then refreshes of Step.
Stretch RunOn() {
  Stretch s;
  s.pendingScan = host::DosReadChar();
  host::DeliverKey(host::keys::B, true);  // Shift is still held: 'B'
  host::DeliverKey(host::keys::B, false);
  for (int i = 0; i < 40; ++i) {
    Step();
    s.hashes.push_back(platform::PictureHash());
    s.hundredths.push_back(host::GetTimeOfDay().hundredths);
  }
  s.end = std::make_unique<host::Machine>(host::GetMachine());
  return s;
}

TEST(MachineState, ACopyTakenMidRunAndPutBackReplaysTheRun) {
  support::FreshMachine();
  host::SetVideoMode(19);
  host::DeliverKey(LShift, true);
  for (int i = 0; i < 5; ++i) Step();
  host::DeliverKey(host::keys::Up, true);
  host::DeliverKey(host::keys::Up, false);
  for (host::KeyCode key : {host::keys::Space, host::keys::Tab, host::keys::Enter}) {
    host::DeliverKey(key, true);
    host::DeliverKey(key, false);
  }
  ASSERT_EQ(host::DosReadChar(), 0);  // Up: its scan code comes with the next read
  const auto saved = std::make_unique<host::Machine>(host::GetMachine());

  const Stretch first = RunOn();
  EXPECT_FALSE(*first.end == *saved);
  host::WritableMachine() = *saved;
  EXPECT_TRUE(host::GetMachine() == *saved);
  const Stretch again = RunOn();

  EXPECT_EQ(first.pendingScan, 0x48);
  EXPECT_EQ(again.pendingScan, first.pendingScan);
  EXPECT_EQ(again.hashes, first.hashes);
  EXPECT_EQ(again.hundredths, first.hundredths);
  EXPECT_TRUE(*again.end == *first.end);
  host::DeliverKey(LShift, false);
}

TEST(MachineState, ResetGivesAMachineAsItPowersOnHeapIncluded) {
  support::FreshMachine();  // with the two pages of the program taken from the heap
  host::SetVideoMode(19);
  host::SetDacEntry(7, 1, 2, 3);
  host::DeliverKey(host::keys::CapsLock, true);
  host::DeliverKey(host::keys::Enter, true);
  host::DeliverKey(host::keys::Up, true);
  ASSERT_EQ(host::DosReadChar(), 13);
  ASSERT_EQ(host::DosReadChar(), 0);  // a scan code left pending
  host::SetKeyVector([](uint8_t) {});
  host::WaitMicroseconds(12345);
  host::SetMemoryLimit(1'000'000);
  void* before = host::AllocateBlock(1000);
  ASSERT_NE(before, nullptr);
  ASSERT_GT(host::GetMachine().memoryInUse, 1000u);

  host::ResetMachine();
  const auto fresh = std::make_unique<host::Machine>();
  EXPECT_TRUE(host::GetMachine() == *fresh) << "memory in use: " << host::GetMachine().memoryInUse;

  // Blocks of the machine before, given back now, leave the new one's heap alone,
  host::FreeBlock(before);
  gfx::ReleaseDrawPage();
  gfx::ReleaseBackgroundPage();
  EXPECT_TRUE(host::GetMachine() == *fresh) << "memory in use: " << host::GetMachine().memoryInUse;
  // and the new machine hands out its whole limit and no more.
  host::SetMemoryLimit(1000);
  void* all = host::AllocateBlock(1000);
  EXPECT_NE(all, nullptr);
  EXPECT_EQ(host::AllocateBlock(1), nullptr);
  host::FreeBlock(all);
  host::SetMemoryLimit(SIZE_MAX);
  EXPECT_TRUE(host::GetMachine() == *fresh);
}

}  // namespace
