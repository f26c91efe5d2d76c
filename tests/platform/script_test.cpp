// Input scripts: the timeline they describe and the errors they are refused with.
#include <gtest/gtest.h>

#include "platform/session/script.h"

namespace {

using platform::ScriptAction;

// Keys and waits share one running tick: wait 3 moves it to 3, press holds its key for one tick (3
// to 4), hold Left 5 for five (4 to 9), while a bare down or up takes no time and leaves both Esc
// edges at 9. The resulting edges are compared in order, as several share a tick and only their
// order tells which comes first.
TEST(InputScript, CommandsPlaceEdgesOnTheTimeline) {
  platform::Script s = platform::ParseScript(
      "clock 12:34:56.78\n"
      "# a comment\n"
      "wait 3\n"
      "press Enter   # trailing comment\n"
      "hold Left 5\n"
      "down Esc\n"
      "up Esc\n"
      "type aB\n"
      "shot out.png\n",
      "s.txt");
  // An ASSERT, since the next lines read through the optional and a script without its clock would
  // leave nothing to read.
  ASSERT_TRUE(s.clock);
  EXPECT_EQ(s.clock->hours, 12);
  EXPECT_EQ(s.clock->hundredths, 78);
  struct Edge {
    uint64_t tick;
    ScriptAction::Kind kind;
    host::KeyCode key;
  };
  // The last six edges come from "type aB". The a goes down at 9 and up at 10; the capital needs
  // Shift, so at 10 LShift goes down before B, and at 11 B comes up before LShift. Were the order
  // within a tick turned round, the machine would see a small b or a Shift let go too early.
  const Edge expected[] = {
      {3, ScriptAction::KeyDown, host::keys::Enter},
      {4, ScriptAction::KeyUp, host::keys::Enter},
      {4, ScriptAction::KeyDown, host::keys::Left},
      {9, ScriptAction::KeyUp, host::keys::Left},
      {9, ScriptAction::KeyDown, host::keys::Esc},
      {9, ScriptAction::KeyUp, host::keys::Esc},
      {9, ScriptAction::KeyDown, 0x1E},
      {10, ScriptAction::KeyUp, 0x1E},
      {10, ScriptAction::KeyDown, host::keys::LShift},
      {10, ScriptAction::KeyDown, host::keys::B},
      {11, ScriptAction::KeyUp, host::keys::B},
      {11, ScriptAction::KeyUp, host::keys::LShift},
  };
  // The one action beyond the listed edges is the shot, which is looked at on its own below. The
  // size is asserted first because the loop indexes the actions by the table's length.
  ASSERT_EQ(s.actions.size(), std::size(expected) + 1);
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(s.actions[i].tick, expected[i].tick) << i;
    EXPECT_EQ(s.actions[i].kind, expected[i].kind) << i;
    EXPECT_EQ(s.actions[i].key, expected[i].key) << i;
  }
  EXPECT_EQ(s.actions.back().kind, ScriptAction::Shot);
  EXPECT_EQ(s.actions.back().tick, 11u);
  // The action carries only a number for its picture; the file's name is looked up in shotFiles,
  // and at() throws if that number names no entry.
  EXPECT_EQ(s.shotFiles.at(s.actions.back().shot), "out.png");
}

// Some editors put a byte-order mark before the first line: it is no command,
// before a command or a comment alike.
TEST(InputScript, AByteOrderMarkBeforeTheFirstLineIsPassedOver) {
  // The first literal is split after the mark because a hex escape takes in every hex digit that
  // follows: written in one piece, the c of clock would become part of \xBF. The # of the second
  // text is no hex digit, so it can follow directly.
  for (const char* text : {"\xEF\xBB\xBF"
                           "clock 12:34:56.78\nwait 3\n",
                           "\xEF\xBB\xBF# a comment\nclock 12:34:56.78\nwait 3\n"}) {
    const platform::Script s = platform::ParseScript(text, "s.txt");
    ASSERT_TRUE(s.clock) << text;
    EXPECT_EQ(s.clock->minutes, 34);
    // The wait on a later line counted too, so the mark affected neither the first command nor the
    // timeline after it.
    EXPECT_EQ(s.endTick, 3u);
  }
}

// The parsed language stays an empty optional when no line gives one, which differs from 0, the
// value of an explicit "language fi". Comparing the optionals themselves keeps those two cases
// apart.
TEST(InputScript, TheLanguageLineNamesTheMenusLanguage) {
  const struct {
    const char* text;
    std::optional<uint8_t> language;
  } cases[] = {
      {"clock 10:00:00.00\nwait 5\npress Space\n", std::nullopt},  // a recording from before the choice: Finnish
      {"clock 10:00:00.00\nlanguage en\nwait 5\npress Space\n", 1},
      {"language fi   # the original\nwait 5\npress Space\n", 0},
  };
  for (const auto& c : cases) {
    const platform::Script s = platform::ParseScript(c.text, "s.txt");
    EXPECT_EQ(s.language, c.language) << c.text;
    // The two actions are the down and up edges of Space. A language line adds no action and takes
    // no tick, so the press starts at 5 with or without it.
    ASSERT_EQ(s.actions.size(), 2u) << c.text;  // the timeline goes on as before
    EXPECT_EQ(s.actions[0].tick, 5u) << c.text;
  }
}

// This asks only that each name is found in some mix of cases, such as "a" beside "Z" and "ESC"
// beside "Esc" elsewhere; which code it gives is left to the edge tests.
TEST(InputScript, KeyNamesAreCaseInsensitiveAndCoverTheList) {
  for (const char* name : {"a",      "Z",     "0",    "9",   "Space", "enter",   "ESC",    "Backspace", "Tab", "LShift",
                           "RShift", "LCtrl", "LAlt", "Up",  "Down",  "Left",    "Right",  "Home",      "End", "PgUp",
                           "PgDn",   "Ins",   "Del",  "Kp0", "Kp9",   "KpEnter", "KpPlus", "KpMinus",   "F1",  "F12"}) {
    EXPECT_TRUE(host::FindKey(name)) << name;
  }
}

// Each text must throw a ScriptError whose whole message matches, so the file name, the line
// number and the wording are all fixed here. Changing a message in the parser means changing its
// row.
TEST(InputScript, MalformedScriptsAreRefusedWithFileAndLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"wait 1\nclock 00:00:00.00\n", "s.txt:2: clock must be the first command"},
      {"clock 25:00:00.00\n", "s.txt:1: clock wants HH:MM:SS.CC"},
      {"clock -1:-1:-1.-1\n", "s.txt:1: clock wants HH:MM:SS.CC"},
      {"clock 23:-9:59.99\n", "s.txt:1: clock wants HH:MM:SS.CC"},
      {"clock 23:+9:59.99\n", "s.txt:1: clock wants HH:MM:SS.CC"},
      {"wait 100000001\n", "s.txt:1: wait wants a number of ticks"},
      {"wait\n", "s.txt:1: wait wants a number of ticks"},
      {"wait -3\n", "s.txt:1: wait wants a number of ticks"},
      {"press\n", "s.txt:1: missing key name"},
      {"\n\npress Foo\n", "s.txt:3: unknown key 'Foo'"},
      {"hold a\n", "s.txt:1: hold wants a key and a number of ticks"},
      {"jump 3\n", "s.txt:1: unknown command 'jump'"},
      // A file that is no script is quoted short, not line by whole line, and
      // what is quoted reaches no terminal as controls: a PNG's header, an
      // escape sequence that would retitle the terminal.
      {"\x7f"
       "ELF\x02\x01\x01_then_a_good_deal_more_than_forty_bytes_without_a_blank\n",
       "s.txt:1: unknown command '\\x7fELF\\x02\\x01\\x01_then_a_good_deal_more_than_forty...'"},
      {"\x89PNG\r\n\x1a\n", "s.txt:1: unknown command '\\x89PNG'"},
      {"press \x1b]0;owned\x07\n", "s.txt:1: unknown key '\\x1b]0;owned\\x07'"},
      {"type \xc3\xa4\n", "s.txt:1: can't type '\\xc3' on a US layout"},
      // A byte-order mark is passed over only at the very start.
      {"wait 1\n\xEF\xBB\xBFwait 1\n", "s.txt:2: unknown command '\\xef\\xbb\\xbfwait'"},
      {"shot\n", "s.txt:1: shot wants a file name"},
      {"down a 256\n", "s.txt:1: down wants a key and an optional character code 0..255"},
      // The language is fixed before the machine runs: after the clock, before time passes.
      {"wait 1\nlanguage en\n", "s.txt:2: language must come before any wait, key or shot"},
      {"down a\nlanguage en\n", "s.txt:2: language must come before any wait, key or shot"},
      {"language en\nlanguage fi\n", "s.txt:2: language given twice"},
      {"language\n", "s.txt:1: language wants fi or en"},
      {"language EN\n", "s.txt:1: language wants fi or en"},
      {"language en\nclock 00:00:00.00\n", "s.txt:2: clock must be the first command"},
      // A recording's end is where its timeline has got to, says how, and is the last line.
      {"wait 5\nend 6 window\n", "s.txt:2: end 6 is not where the timeline ends (5)"},
      {"wait 5\nend 5 crash\n",
       "s.txt:2: end wants a tick and window, signal, stdout, quit or input, and may have 16 hex digits"},
      {"wait 5\nend 5\n",
       "s.txt:2: end wants a tick and window, signal, stdout, quit or input, and may have 16 hex digits"},
      {"wait 5\nend -5 quit\n",
       "s.txt:2: end wants a tick and window, signal, stdout, quit or input, and may have 16 hex digits"},
      {"wait 5\nend 5 quit 0123\n",
       "s.txt:2: end wants a tick and window, signal, stdout, quit or input, and may have 16 hex digits"},
      {"wait 5\nend 5 quit 0123456789abcdef 0\n",
       "s.txt:2: end wants a tick and window, signal, stdout, quit or input, and may have 16 hex digits"},
      {"wait 5\nend 5 quit\nwait 30\n", "s.txt:3: nothing may follow end"},
      // A state's data files are plain names in the data directory.
      {"state-version 1\nstate-data 0123456789abcdef menu.pcx ../../etc/passwd\n",
       "s.txt:2: state-data names a file that is none of the game's"},
      {"state-version 1\nstate-data 0123456789abcdef ..\n",
       "s.txt:2: state-data names a file that is none of the game's"},
      {"state-version 1\nstate-data menu.pcx\n", "s.txt:2: state-data wants 16 hex digits and the files' names"},
      {"state-version 1\nstate-data 0123456789abcdef\nwait 5\nend 5 quit\n",
       "s.txt:4: a save state ends with state-end, not end"},
  };
  for (const auto& c : cases) {
    // The failure line is reached only when nothing was thrown, and it lets the remaining rows
    // run. An exception of another type is not caught here, so it fails the test through the
    // framework.
    try {
      platform::ParseScript(c.text, "s.txt");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const platform::ScriptError& e) {
      // The thrown text is made a std::string so that characters are compared; two plain char
      // pointers would be compared as addresses.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// The end line's tick must agree with what the commands before it add up to: wait 5, one tick for
// the press and wait 414 make 420. The hex digits are optional, and an end without them gives an
// empty value, not zero.
TEST(InputScript, ARecordingsEndLineGivesTheTickAndHowTheSessionEnded) {
  const struct {
    const char* text;
    std::optional<platform::ScriptEnd> end;
  } cases[] = {
      {"clock 10:00:00.00\nwait 5\npress Space\nwait 414\nend 420 window 0123456789abcdef\n",
       platform::ScriptEnd{420, platform::Ending::Window, 0x0123456789abcdefULL}},
      {"wait 3\nend 3 signal 00000000000000ff  # asked by the terminal\n",
       platform::ScriptEnd{3, platform::Ending::Signal, 0xff}},
      {"end 0 stdout\n",
       platform::ScriptEnd{0, platform::Ending::Stdout, std::nullopt}},  // an end without the machine's
      {"wait 9\nend 9 quit\n\n# trailing comments and blank lines\n",
       platform::ScriptEnd{9, platform::Ending::Quit, std::nullopt}},
      {"wait 255\nend 255 input\n", platform::ScriptEnd{255, platform::Ending::Input, std::nullopt}},
      {"wait 5\npress Space\n", std::nullopt},  // a recording from before the end line
  };
  for (const auto& c : cases) {
    const platform::Script s = platform::ParseScript(c.text, "s.txt");
    EXPECT_EQ(s.end, c.end) << c.text;
    // Only rows with an end can be checked against the timeline, since the tick is read through
    // the optional.
    if (c.end) EXPECT_EQ(s.endTick, c.end->tick) << c.text;
  }
}

// A recording's auto-repeats come back as repeats, with their characters; every
// other edge is no repeat.
TEST(InputScript, RepeatIsADownEdgeMarkedAsATypematicRepeat) {
  // NumLock repeats while down and Apostrophe repeats with no down before it, so a repeat line
  // needs no earlier edge of its key. The lone \xe4 byte sits in a comment and is passed over,
  // though the type command would refuse such a byte.
  platform::Script s = platform::ParseScript(
      "down NumLock\nrepeat NumLock\nwait 2\nrepeat Apostrophe 132  # a held \xe4\nup NumLock\npress a\n", "s.txt");
  struct Edge {
    uint64_t tick;
    ScriptAction::Kind kind;
    host::KeyCode key;
    int character;
    bool repeat;
  };
  // The character is -1 where the script gives none, which keeps it apart from code 0, a value the
  // script may give. A repeat takes no time: both NumLock downs stand at 0, and after wait 2 the
  // Apostrophe repeat, NumLock's release and the press of a all start at 2.
  const Edge expected[] = {
      {0, ScriptAction::KeyDown, host::keys::NumLock, -1, false},
      {0, ScriptAction::KeyDown, host::keys::NumLock, -1, true},
      {2, ScriptAction::KeyDown, *host::FindKey("Apostrophe"), 132, true},
      {2, ScriptAction::KeyUp, host::keys::NumLock, -1, false},
      {2, ScriptAction::KeyDown, 0x1E, -1, false},
      {3, ScriptAction::KeyUp, 0x1E, -1, false},
  };
  ASSERT_EQ(s.actions.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(s.actions[i].tick, expected[i].tick) << i;
    EXPECT_EQ(s.actions[i].kind, expected[i].kind) << i;
    EXPECT_EQ(s.actions[i].key, expected[i].key) << i;
    EXPECT_EQ(s.actions[i].character, expected[i].character) << i;
    EXPECT_EQ(s.actions[i].repeat, expected[i].repeat) << i;
  }
  // The repeat command refuses what it can't read in full: no key, a code past 255, a word too
  // many and an unknown key. These rows use the same exact match as the table of malformed
  // scripts.
  for (const auto& [text, message] :
       {std::pair{"repeat\n", "s.txt:1: missing key name"},
        {"repeat a 256\n", "s.txt:1: repeat wants a key and an optional character code 0..255"},
        {"repeat a 1 2\n", "s.txt:1: repeat wants a key and an optional character code 0..255"},
        {"repeat Foo\n", "s.txt:1: unknown key 'Foo'"}}) {
    try {
      platform::ParseScript(text, "s.txt");
      ADD_FAILURE() << "accepted: " << text;
    } catch (const platform::ScriptError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

}  // namespace
