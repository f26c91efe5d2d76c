// Pages, copies and the row table.
#include <gtest/gtest.h>

#include <algorithm>

#include "gfx/screen.h"
#include "host/host.h"
#include "host/testing.h"
#include "support/harness.h"

namespace {

using namespace gfx;

// Exercises page memory, the row table and the BIOS key helpers on the headless host. Every test
// starts with FreshMachine, so page contents and scripted keys don't depend on test order.
TEST(Pages, FreshPagesAreBlackAndTheRowTableIsFilled) {
  support::FreshMachine();
  for (PageHandle p : {DrawPage, BackgroundPage}) {
    const uint8_t* m = PageMemory(p);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(std::all_of(m, m + kPageBytes, [](uint8_t b) { return b == 0; }));
  }
  EXPECT_EQ(RowOffset[0], 0);
  EXPECT_EQ(RowOffset[1], 320);
  EXPECT_EQ(RowOffset[199], 199 * 320);
}

TEST(Pages, ClearCopyAndTheHiddenBytesOfTheDisplay) {
  support::FreshMachine();
  uint8_t* vga = PageMemory(VgaScreen);
  // A marker just past the 64000 shown bytes: it must survive ClearPage but not ClearVideoMemory,
  // which covers the whole display memory.
  vga[64000] = 7;
  ClearPage(VgaScreen, 255);
  EXPECT_TRUE(std::all_of(vga, vga + kPageBytes, [](uint8_t b) { return b == 255; }));
  EXPECT_EQ(vga[64000], 7);  // ClearPage stops at the page's last byte
  ClearVideoMemory(VgaScreen);
  EXPECT_TRUE(std::all_of(vga, vga + host::kDisplayMemorySize, [](uint8_t b) { return b == 0; }));

  PageMemory(BackgroundPage)[123] = 42;
  CopyPage(BackgroundPage, DrawPage);
  // Writing after the copy shows that the two pages don't share storage.
  PageMemory(DrawPage)[124] = 9;
  EXPECT_EQ(PageMemory(DrawPage)[123], 42);
  EXPECT_EQ(PageMemory(BackgroundPage)[124], 0);
  CopyPage(DrawPage, DrawPage);
  EXPECT_EQ(PageMemory(DrawPage)[124], 9);
}

TEST(Pages, AllocationFailureIsRuntimeError203) {
  support::FreshMachine();
  // Frees the current page first; the 1000-byte limit then cannot hold a new one.
  ReleaseDrawPage();
  host::SetMemoryLimit(1000);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(support::ExitCodeOf([] { AllocateDrawPage(); }), 203);
  testing::internal::GetCapturedStdout();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Runtime error 203"), std::string::npos);
  host::SetMemoryLimit(SIZE_MAX);
}

TEST(KeyHelpers, ReadKeyExtendedAndRawOverTheBios) {
  support::FreshMachine("press Up\npress Enter\npress Up");
  // Scan code 0x48 in the high byte, the extended-key marker 0xE0 in the low.
  EXPECT_EQ(ReadKeyExtended(), 0x48E0);
  EXPECT_FALSE(KeyAvailable());  // Enter comes one tick later
  host::WaitNextRefresh();
  EXPECT_TRUE(KeyAvailable());
  EXPECT_EQ(ReadKeyRaw(), 13);
  // Raw reads split an extended key in two: 0, then scan code 72 (0x48).
  EXPECT_EQ(ReadKeyRaw(), 0);
  EXPECT_EQ(ReadKeyRaw(), 72);
}

}  // namespace
