// The text console: the screen cells and the UTF-8 echo on stdout.
#include <gtest/gtest.h>

#include "host/host.h"
#include "host/machine.h"
#include "platform/run.h"
#include "support/harness.h"

namespace {

TEST(TextConsole, EchoesCodePage437AsUtf8AndAClearEndsTheLine) {
  support::FreshMachine();
  testing::internal::CaptureStdout();
  host::TextSetColor(11);
  // Bytes 84h and 94h are ä and ö in code page 437, so each comes out as two UTF-8 bytes. The
  // literal is split because \x takes every hex digit that follows and would swallow the "d".
  host::TextWrite(
      "S\x84\x84"
      "d\x94t");
  // The line is still open here, which is where the newline after "t" in the expected output comes
  // from.
  host::TextClear();
  host::TextWrite("Press <ENTER> to continue...");
  platform::Finish(0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "S\xc3\xa4\xc3\xa4"
            "d\xc3\xb6t\nPress <ENTER> to continue...\n");
  const host::Machine& m = host::GetMachine();
  EXPECT_EQ(m.text[0][0].character, 'P');
  // The colour was set before the clear, so it has to outlast it.
  EXPECT_EQ(m.text[0][0].attribute, 11);
}

TEST(TextConsole, WrapsAtEightyColumnsAndScrollsAtTheBottom) {
  support::FreshMachine();
  testing::internal::CaptureStdout();
  host::TextClear();
  // A to Y fill rows 0 to 24, and the newline after Y scrolls A off, leaving row 24 empty.
  for (int i = 0; i < 25; ++i) {
    host::TextWrite(std::string(1, static_cast<char>('A' + i)));
    host::TextNewLine();
  }
  // Eighty of these fill row 24; the 81st wraps and scrolls once more, taking B away and landing
  // in column 0.
  host::TextWrite(std::string(81, 'x'));
  testing::internal::GetCapturedStdout();
  const host::Machine& m = host::GetMachine();
  EXPECT_EQ(m.text[0][0].character, 'C');  // "A" and "B" scrolled away
  EXPECT_EQ(m.text[23][79].character, 'x');
  EXPECT_EQ(m.text[24][0].character, 'x');
  EXPECT_EQ(m.cursorRow, 24);
  EXPECT_EQ(m.cursorColumn, 1);
}

TEST(TextConsole, RuntimeErrorsSwitchToTextModeAndExitWithTheirNumber) {
  support::FreshMachine();
  // Start in graphics mode, so that the mode 3 checked below must come from the error.
  host::SetVideoMode(19);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int code = support::ExitCodeOf([] { host::RuntimeError(215, "arithmetic overflow"); });
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 215);
  EXPECT_EQ(host::VideoMode(), 3);
  EXPECT_EQ(out, "Runtime error 215: arithmetic overflow\n");
  EXPECT_EQ(err, "Runtime error 215: arithmetic overflow\n");
}

TEST(VideoModes, ModeNineteenClearsDisplayMemoryAndLoadsTheDefaultPalette) {
  support::FreshMachine();
  // The last byte of the 64K lies beyond the 64000 visible pixels, so clearing just the picture
  // would fail.
  host::DisplayMemory()[65535] = 9;
  host::SetDacEntry(15, 1, 2, 3);
  host::SetVideoMode(19);
  EXPECT_EQ(host::DisplayMemory()[65535], 0);
  uint8_t r, g, b;
  host::GetDacEntry(15, r, g, b);
  // Six-bit components reach 63 at most, so this sum needs all three at full.
  EXPECT_EQ(r + g + b, 3 * 63);  // white
  host::GetDacEntry(1, r, g, b);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0, 0, 42}));
  host::GetDacEntry(255, r, g, b);
  EXPECT_EQ(r + g + b, 0);
  // The hue wheels take the BIOS table's levels, which are not evenly rounded
  // steps: 31 (not 32) between 16 and 47, 49 (not 50) above 45, and so on.
  const struct {
    uint8_t index;
    std::array<int, 3> rgb;
  } wheel[] = {{34, {31, 0, 63}}, {81, {49, 45, 63}}, {131, {24, 14, 28}}, {226, {13, 11, 16}}, {247, {11, 12, 16}}};
  for (const auto& e : wheel) {
    host::GetDacEntry(e.index, r, g, b);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), e.rgb) << int(e.index);
  }
}

TEST(Dac, ComponentsAreSixBits) {
  support::FreshMachine();
  // The low six bits are kept, not clamped: 64 becomes 0 and 255 becomes 63.
  host::SetDacEntry(7, 63, 64, 255);
  uint8_t r, g, b;
  host::GetDacEntry(7, r, g, b);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{63, 0, 63}));
}

}  // namespace
