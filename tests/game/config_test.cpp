// QUORVA.INI: the free-form integer read, retrace sync from the first number,
// the runtime error for a malformed token and the stop for a missing file.
#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "game/menu.h"
#include "game/state.h"
#include "host/host.h"
#include "host/machine.h"
#include "support/harness.h"

namespace {

// Row `row` of the text screen, trailing blanks removed.
std::string TextRow(int row) {
  std::string line;
  for (const host::TextCell& cell : host::GetMachine().text[row]) line += static_cast<char>(cell.character);
  // For an all-blank row the search gives npos, and npos + 1 wraps to 0, so the result is an empty
  // string.
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

// Gives a case its own directory: null content means no QUORVA.INI at all, while an empty string
// makes an empty file, which reads as four zeros. The object must live until ReadConfiguration has
// run, because the machine is pointed at its directory.
struct ConfigDir {
  support::TempDir dir;
  explicit ConfigDir(const std::string* content) {
    // Binary mode keeps carriage returns and byte 26 exactly as given, and the temporary stream
    // closes the file at the end of the statement, before the game reads it.
    if (content) std::ofstream(dir.path / "QUORVA.INI", std::ios::binary) << *content;
    support::FreshMachine("", dir.path.string());
    // Left over from an earlier case on purpose: the read must reset both.
    game::RetraceSync = true;
    for (int16_t& value : game::ConfigValues) value = 77;
  }
};

struct ValidCase {
  const char* name;
  std::string content;
  bool retrace;
  std::array<int16_t, 4> values;
};

// RetraceSync is expected only when the first number, cut to 16 bits, is 1: 65537 - 65536 = 1 and
// -65535 + 65536 = 1 both count. Numbers that are absent or behind byte 26 read as 0. The literals
// with byte 26 are split because a following digit would be taken into the hex escape, and the
// string with a zero byte passes its length of 9 since it would otherwise end there.
const ValidCase kValid[] = {
    {"only one", "1", true, {1, 0, 0, 0}},
    {"four zeros", "0 0 0 0", false, {0, 0, 0, 0}},
    {"only two", "2", false, {2, 0, 0, 0}},
    {"empty file", "", false, {0, 0, 0, 0}},
    {"plus sign", "+1", true, {1, 0, 0, 0}},
    {"leading zero", "01", true, {1, 0, 0, 0}},
    {"dollar hex", "$1", true, {1, 0, 0, 0}},
    {"dollar hex, leading zero", "$01", true, {1, 0, 0, 0}},
    {"hex in either case", "$fF $Ab -$10 $0", false, {255, 171, -16, 0}},
    {"one line", "1 2 3 4", true, {1, 2, 3, 4}},
    {"several lines", "1\r\n2\r\n3\r\n4\r\n", true, {1, 2, 3, 4}},
    {"tabs and control bytes", std::string("\t\x01\0 1\t\t-2", 9), true, {1, -2, 0, 0}},
    {"negative first", "-1 1", false, {-1, 1, 0, 0}},
    {"only the first four are read", "1 2 3 4 junk", true, {1, 2, 3, 4}},
    {"byte 26 before the numbers",
     "\x1A"
     "1 1 1 1",
     false,
     {0, 0, 0, 0}},
    {"byte 26 after the first",
     "2\x1A"
     "1 1 1",
     false,
     {2, 0, 0, 0}},
    {"byte 26 right after a 1", "1\x1A", true, {1, 0, 0, 0}},
    {"low 16 bits of 65537", "65537", true, {1, 0, 0, 0}},
    {"low 16 bits of -65535", "-65535", true, {1, 0, 0, 0}},
    {"low 16 bits of $10001", "$10001", true, {1, 0, 0, 0}},
    {"largest 32-bit values", "2147483647 -2147483648 $FFFFFFFF 65536", false, {-1, 0, -1, 0}},
};

TEST(Configuration, ValidFilesSetRetraceSyncFromTheFirstNumber) {
  for (const ValidCase& c : kValid) {
    SCOPED_TRACE(c.name);
    ConfigDir dir(&c.content);
    // -1 stands for a normal return, without the program stopping.
    EXPECT_EQ(support::ExitCodeOf(game::ReadConfiguration), -1);
    EXPECT_EQ(game::RetraceSync, c.retrace);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(game::ConfigValues[i], c.values[i]) << "value " << i;
  }
}

TEST(Configuration, MalformedTokensAreRuntimeError106NamingTheFile) {
  // One bad token among the first four numbers is enough, as in "1 2 x". 2147483648 and
  // -2147483649 lie one step outside the signed 32-bit range, and $100000000 needs a 33rd bit.
  const char* bad[] = {"1x",   "abc", "$",     "+",          "-",          "+-1",         "$g",
                       "0x10", "1.0", "1 2 x", "4294967297", "2147483648", "-2147483649", "$100000000"};
  for (const char* content : bad) {
    SCOPED_TRACE(content);
    const std::string text = content;
    ConfigDir dir(&text);
    // The file is read right after the start-up lines, whose last one has no
    // line break; the report is a line of its own below it.
    host::TextWrite("Loading graphics");
    EXPECT_EQ(support::ExitCodeOf(game::ReadConfiguration), 106);
    EXPECT_EQ(TextRow(0), "Loading graphics");
    const std::string report = TextRow(1);
    EXPECT_EQ(report.rfind("Runtime error 106", 0), 0u) << report;
    EXPECT_NE(report.find("QUORVA.INI"), std::string::npos) << report;
  }
}

TEST(Configuration, MissingOrUnopenableFileStopsWithTwoLinesAndExit66) {
  for (const bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "a directory of that name" : "no such file");
    ConfigDir dir(nullptr);
    // A directory of that name exists but cannot be opened as a file, and must end the same way.
    if (directory) std::filesystem::create_directory(dir.dir.path / "QUORVA.INI");
    EXPECT_EQ(support::ExitCodeOf(game::ReadConfiguration), 66);
    EXPECT_EQ(TextRow(0), "Quorva.Ini missing");
    EXPECT_EQ(TextRow(1), "Program terminated");
    EXPECT_EQ(TextRow(2), "");
    EXPECT_EQ(host::GetMachine().mode, 3);
  }
}

TEST(Configuration, FileNameMatchesInAnyCase) {
  support::TempDir dir;
  std::ofstream(dir.path / "quorva.ini") << "1";
  support::FreshMachine("", dir.path.string());
  // Cleared first, so that true can only have come from the lower-case file.
  game::RetraceSync = false;
  EXPECT_EQ(support::ExitCodeOf(game::ReadConfiguration), -1);
  EXPECT_TRUE(game::RetraceSync);
}

}  // namespace
