// The settings file: a hand-edited text whose bad lines are skipped one by one,
// files that are empty, huge or not files at all, the rewrite of one line, and
// the save that never loses the player's file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <variant>

#include "platform/live/settings.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;
using platform::WindowSettings;
using namespace std::literals;

// Each row gives a file's text, the warnings in line order and a function that applies the good
// lines to the defaults. The whole settings are compared, so a bad line that altered something
// else would show up as well.
TEST(Settings, EachBadLineIsReportedAndSkippedAndTheRestApplies) {
  struct Case {
    // A string_view with its own length, because the last row holds a zero byte that would end a
    // plain C string early.
    std::string_view text;
    std::vector<std::string> warnings;
    std::function<void(WindowSettings&)> expected;  // the defaults changed by the good lines
  };
  // Keys and values are read without regard to case, spaces round the = are optional, a # starts a
  // comment and the last line needs no newline. A refused line leaves the value from before it:
  // "language = sv" after "language = en" keeps en. "S = s" takes back the line above it, so S is
  // missing from the expected keys. In the last row "3" with a zero byte behind it is not 3, and
  // the scale stays at its default.
  const Case cases[] = {
      {"", {}, [](WindowSettings&) {}},
      {"# mine\n\n  scale = 2   # small\r\naspect=none\n",
       {},
       [](WindowSettings& s) {
         s.scale = 2;
         s.aspect = "none";
       }},
      {"scale = 4\nfullscreen = maybe\npresent = dos-rate",
       {"line 2: fullscreen wants yes or no, not 'maybe'"},
       [](WindowSettings& s) {
         s.scale = 4;
         s.present = "dos-rate";
       }},
      {"scale = 0\nscale 3\ncolour = red\nFullScreen = YES\n",
       {"line 1: scale wants auto or a number 1..16, not '0'", "line 2: expected key = value",
        "line 3: unknown key 'colour'"},
       [](WindowSettings& s) { s.fullscreen = true; }},
      {"pause-on-focus-loss = no\ninteger-scale = 1\n",
       {},
       [](WindowSettings& s) {
         s.pauseOnFocusLoss = false;
         s.integerScale = true;
       }},
      // Keys wired to others; a later line wins, and a key given itself is itself again.
      {"A = Left\nd = right\nS = Kp5\nS = s\nq = sideways\nnokey = Up\n",
       {"line 5: q wants a key name, not 'sideways'", "line 6: unknown key 'nokey'"},
       [](WindowSettings& s) {
         s.keys.Set(0x1E, host::keys::Left);
         s.keys.Set(0x20, host::keys::Right);
       }},
      {"pad-back = Esc\npad-start = none\npad-y = PAUSE\npad-left-shoulder = Tab\npad-z = Enter\npad-a = jump\n",
       {"line 5: unknown controller input 'pad-z'", "line 6: pad-a wants a key name, pause or none, not 'jump'"},
       [](WindowSettings& s) {
         s.pad[static_cast<int>(platform::PadInput::Back)] = {platform::PadAction::Key, host::keys::Esc};
         s.pad[static_cast<int>(platform::PadInput::Start)] = {};
         s.pad[static_cast<int>(platform::PadInput::Y)] = {platform::PadAction::Pause, 0};
         s.pad[static_cast<int>(platform::PadInput::LeftShoulder)] = {platform::PadAction::Key, host::keys::Tab};
       }},
      {"language = en\nlanguage = sv\n",
       {"line 2: language wants fi or en, not 'sv'"},
       [](WindowSettings& s) { s.language = "en"; }},
      {"language = EN\nlanguage = fi\n", {}, [](WindowSettings&) {}},
      {"\x01\x02\xff\nscale = 3\0\n"sv,
       {"line 1: expected key = value", "line 2: scale wants auto or a number 1..16, not '3\\x00'"},
       [](WindowSettings&) {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> warnings;
    // Starts from the defaults, so a row's function names only what its text changes.
    WindowSettings expected;
    c.expected(expected);
    EXPECT_EQ(platform::ParseSettings(c.text, &warnings), expected) << c.text;
    EXPECT_EQ(warnings, c.warnings) << c.text;
  }
}

// What a warning shows of the file is escaped: a binary file or a stray
// escape sequence must not reach the terminal as it is.
TEST(Settings, ARefusedValueIsShownBackEscapedAndCut) {
  // Escaping works byte by byte, so even a well-formed accented letter comes out as two escapes. A
  // quote in the value becomes \x27 and can't be mistaken for the quotes round it. A value of 100
  // sevens is shown as its first 40 and three dots. The text with a zero byte carries the s
  // suffix, without which the string would end after its first two bytes.
  const std::pair<std::string, std::string> cases[] = {
      {"pad-a = Spcae", "line 1: pad-a wants a key name, pause or none, not 'Spcae'"},
      {"aspect = \x1b[2J\x07", "line 1: aspect wants 4:3 or none, not '\\x1b[2J\\x07'"},
      {"present = 'vsync'", "line 1: present wants vsync or dos-rate, not '\\x27vsync\\x27'"},
      {"\xff\xfe\x00\x01 = 1"s, "line 1: unknown key '\\xff\\xfe\\x00\\x01'"},
      {"pad-\x9b = Enter", "line 1: unknown controller input 'pad-\\x9b'"},
      {"A = caf\xc3\xa9", "line 1: A wants a key name, not 'caf\\xc3\\xa9'"},
      {"scale = " + std::string(100, '7'),
       "line 1: scale wants auto or a number 1..16, not '" + std::string(40, '7') + "...'"},
  };
  for (const auto& [text, warning] : cases) {
    std::vector<std::string> warnings;
    platform::ParseSettings(text, &warnings);
    // One whole vector is compared, so a line that gave a second warning would fail too.
    EXPECT_EQ(warnings, std::vector<std::string>{warning}) << text;
  }
}

// Some editors put a UTF-8 byte-order mark before the first line: it is no
// part of the first key, for the parser and for the rewrite.
TEST(Settings, AByteOrderMarkBeforeTheFirstLineIsPassedOver) {
  const std::string bom = "\xEF\xBB\xBF";
  std::vector<std::string> warnings;
  WindowSettings expected;
  expected.scale = 2;
  EXPECT_EQ(platform::ParseSettings(bom + "scale = 2\r\n", &warnings), expected);
  // A file holding nothing but the mark counts as empty and gives the defaults, with no warning
  // about a line lacking its =.
  EXPECT_EQ(platform::ParseSettings(bom, &warnings), WindowSettings{});
  EXPECT_EQ(warnings, std::vector<std::string>{});
  // The rewrite finds the key behind the mark and replaces its value, and the mark stays where it
  // was. If the mark were taken as part of the key, the line would be missed and a second scale
  // line added.
  EXPECT_EQ(platform::WithSetting(bom + "scale = 2\n", "scale", "3"), bom + "scale = 3\n");
  // Only at the start: elsewhere it is part of the line.
  platform::ParseSettings("scale = 2\n" + bom + "aspect = none\n", &warnings);
  EXPECT_EQ(warnings, std::vector<std::string>{"line 2: unknown key '\\xef\\xbb\\xbfaspect'"});
}

// Every value of every row is written by WithSetting and read back the same,
// into a new file and over a line that was there; the rest stays the default.
TEST(Settings, EveryRowRoundTripsThroughTheFile) {
  // The loop runs over the settings table itself, so a new row is covered without a change here.
  for (const platform::SettingRow& row : platform::SettingRows()) {
    // The values to try depend on the type of the member the row points to: yes and no for a bool,
    // the smallest and the largest for a number, and the listed choices for any row that has them.
    // Starting from the default brings in words such as scale's auto, which lies outside the
    // number range.
    std::vector<std::string> values = {std::string(row.defaultValue)};
    if (std::holds_alternative<bool WindowSettings::*>(row.field)) values = {"yes", "no"};
    for (std::string_view c : row.choices)
      if (!c.empty()) values.emplace_back(c);
    if (std::holds_alternative<int WindowSettings::*>(row.field))
      values.insert(values.end(), {std::to_string(row.min), std::to_string(row.max)});
    for (const std::string& value : values) {
      SCOPED_TRACE(std::string(row.key) + " = " + value);
      EXPECT_EQ(platform::SettingValue(row, value), value) << "the file's spelling of a value is its own";
      // The second text already holds the key with a value no row accepts. If WithSetting left
      // that line alone, parsing would give a warning; the A = Left line shows that neighbours
      // survive.
      for (const std::string& before :
           {std::string(), "# mine\n" + std::string(row.key) + " = ???  # kept\nA = Left\n"}) {
        std::vector<std::string> warnings;
        const WindowSettings s = platform::ParseSettings(platform::WithSetting(before, row.key, value), &warnings);
        EXPECT_EQ(warnings, std::vector<std::string>{});
        EXPECT_EQ(platform::GetSetting(s, row), value);
        WindowSettings expected;
        // Only the second starting text wires A to Left, so only then do the expected settings
        // have it.
        if (!before.empty()) expected.keys.Set(0x1E, host::keys::Left);
        // The expected settings are set directly, without going through any text, which makes the
        // comparison a check of the parser against SetSetting.
        platform::SetSetting(expected, row, value);
        EXPECT_EQ(s, expected);
      }
    }
    // The default is stated twice, in the table and in the struct's own initial values; this keeps
    // the two in step.
    EXPECT_EQ(platform::GetSetting(WindowSettings{}, row), row.defaultValue);
  }
  // The exact text is compared, so the order of the keys counts, as does the kind of each value:
  // switches are bare true or false, while scale's auto is a quoted string.
  EXPECT_EQ(platform::SettingsJson(WindowSettings{}),
            R"({"fullscreen": false, "scale": "auto", "aspect": "4:3", "integer-scale": false, )"
            R"("present": "vsync", "pause-on-focus-loss": true, "menu-hint": true, "language": "fi", )"
            R"("splits": false})");
}

// The README's sample file and the man page's FILES name every row, the
// README with its default.
TEST(Settings, EveryRowIsInTheReadmeAndTheManPage) {
  const std::string readme = support::ReadFile(support::SourceDir() / "README.md");
  const std::string man = support::ReadFile(support::SourceDir() / "dist" / "quorvane.6");
  for (const platform::SettingRow& row : platform::SettingRows()) {
    const std::string key(row.key);
    // The newline and four spaces tie the match to the start of an indented sample line, and the
    // space at the end keeps a longer value that merely begins with the default from matching.
    EXPECT_NE(readme.find("\n    " + key + " = " + std::string(row.defaultValue) + " "), std::string::npos)
        << key << " = " << row.defaultValue << " is not in README.md's sample settings";
    // The man page must have the key alone on a line after the bold macro; a mention within a
    // sentence is not enough.
    EXPECT_NE(man.find("\n.B " + key + "\n"), std::string::npos) << key << " is not in dist/quorvane.6";
  }
}

// All 25 lines are bad: the first ten get a warning each, and one more counts the other 15, which
// makes 11. A file that is no settings file at all can thus not flood the terminal.
TEST(Settings, AFileOfGarbageNamesTenLinesAndCountsTheRest) {
  std::string text;
  for (int i = 0; i < 25; ++i) text += "?\n";
  std::vector<std::string> warnings;
  platform::ParseSettings(text, &warnings);
  ASSERT_EQ(warnings.size(), 11u);
  EXPECT_EQ(warnings[9], "line 10: expected key = value");
  EXPECT_EQ(warnings[10], "15 more bad lines");
}

// A missing file or folder is the normal state before the first save and gives no warning, while a
// file that exists but can't be used gives exactly one. In every case the defaults come back
// whole.
TEST(Settings, FilesThatAreNotSettingsGiveTheDefaultsWithOneWarning) {
  support::TempDir dir;
  const fs::path empty = dir.path / "empty.conf", huge = dir.path / "huge.conf", zero = dir.path / "zero.conf";
  std::ofstream(empty).flush();
  // One byte over the limit, the smallest file that must be refused.
  std::ofstream(huge) << std::string(platform::kMaxSettingsBytes + 1, '#');
  // The device never ends and reports no useful size, so the reader has to stop by counting what
  // it has read. A loader that trusted the file's size or read to the end would hang here or fill
  // the memory.
  fs::create_symlink("/dev/zero", zero);
  const std::pair<fs::path, std::vector<std::string>> cases[] = {
      {dir.path / "missing.conf", {}},
      {dir.path / "no-dir" / "missing.conf", {}},
      {empty, {}},
      {huge, {"larger than 64 KiB"}},
      {zero, {"larger than 64 KiB"}},
      {dir.path, {"can't read the file"}},
  };
  for (const auto& [path, expected] : cases) {
    std::vector<std::string> warnings;
    EXPECT_EQ(platform::LoadSettings(path.string(), &warnings), WindowSettings{}) << path;
    EXPECT_EQ(warnings, expected) << path;
  }
}

// WithSetting works on text alone and returns the new file. Byte for byte, all that is not the
// value stays: indentation, comments, line ends and even lines the parser would refuse.
TEST(Settings, WritingASettingChangesOnlyItsOwnLine) {
  struct Case {
    const char* before;
    const char* after;
  };
  // Of two lines with the same key the last is rewritten, as that is the one the parser obeys;
  // changing the first would have no effect. A commented-out line is no setting, so a new one is
  // added at the end. An added line takes the file's own line ends, and a last line without one is
  // closed first: "scale = 2" in a \r\n file gets \r\n before fullscreen follows.
  const Case cases[] = {
      {"", "# Quorvane settings; the command line overrides them.\nfullscreen = yes\n"},
      {"# mine\nscale = 2\n", "# mine\nscale = 2\nfullscreen = yes\n"},
      {"scale = 2", "scale = 2\nfullscreen = yes\n"},
      {"# big screen\n  fullscreen=no   # Alt+Enter\r\nscale = banana\n",
       "# big screen\n  fullscreen=yes   # Alt+Enter\r\nscale = banana\n"},
      {"fullscreen = no\nFullscreen = maybe\nA = Left\n", "fullscreen = no\nFullscreen = yes\nA = Left\n"},
      {"fullscreen =\n", "fullscreen = yes\n"},
      {"fullscreen =   # soon\n", "fullscreen = yes   # soon\n"},
      {"# fullscreen = no\n", "# fullscreen = no\nfullscreen = yes\n"},
      {"# mine\r\nscale = 2", "# mine\r\nscale = 2\r\nfullscreen = yes\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::WithSetting(c.before, "fullscreen", "yes"), c.after) << c.before;
}

TEST(Settings, SavingWritesTheFileAtomicallyAndSaysWhenItCant) {
  support::TempDir dir;
  const fs::path path = dir.path / "sub" / "quorvane.conf";
  // The folder "sub" does not exist yet, so the first save has to make it as well as the file.
  ASSERT_TRUE(platform::SaveSetting(path.string(), "fullscreen", "yes").saved);
  ASSERT_TRUE(platform::SaveSetting(path.string(), "scale", "3").saved);
  std::vector<std::string> warnings;
  WindowSettings expected;
  expected.fullscreen = true;
  expected.scale = 3;
  // Both values are there after two saves, so the second read the file back and changed its own
  // line instead of writing a fresh file.
  EXPECT_EQ(platform::LoadSettings(path.string(), &warnings), expected);
  EXPECT_TRUE(warnings.empty());
  // Exactly one entry may be in the folder, the settings file itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "sub"), {}), 1) << "a temporary file was left";

  // A directory where the file should be: it is not replaced, and nothing is left.
  const fs::path blocked = dir.path / "blocked" / "quorvane.conf";
  // The directory is given something inside, so that a save which cleared it away to make room
  // would be noticed.
  fs::create_directories(blocked / "inside");
  const platform::SaveResult refused = platform::SaveSetting(blocked.string(), "fullscreen", "yes");
  EXPECT_FALSE(refused.saved);
  // The message has the cause and then what becomes of the change: the player's choice still holds
  // for this run though it was not written.
  EXPECT_EQ(refused.message,
            "can't read " + blocked.string() + ": Is a directory; fullscreen = yes kept for this run only");
  EXPECT_TRUE(fs::exists(blocked / "inside"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "blocked"), {}), 1) << "a temporary file was left";
}

// The files a save meets on a player's machine. Each row saves fullscreen =
// yes into a file; a refused save leaves the file byte for byte, a saved one
// changes only that line and keeps the file's mode, owner and links.
struct SaveCase {
  // Also used as the test's name, so it must be unique and made of letters and digits.
  const char* name;
  std::string before;  // the file's text
  // The full mode with the bits above the permissions, as one row sets setgid and sticky.
  mode_t mode;
  enum { Plain, BehindLinks, DanglingLink, Fifo } place;
  enum { Anyone, NotRoot, Root } who;  // chmod 000 stops only others; a file of another owner needs root to make
  const char* reason;                  // "" when saved; FILE stands for the file at the end of the links
  std::string after;                   // the text after a save
};

// Must stand above the table: objects in one file are built in order, and the rows copy this
// string while they are built.
const std::string kBom = "\xEF\xBB\xBF";

// The text opens with good settings and then grows past 72 KiB, above the 64 KiB limit. A save
// that read only the part within the limit would find nothing wrong and write the file back
// without its end.
std::string Huge() {
  std::string text = "# mine\nscale = 2\nA = Left\n";
  while (text.size() < 72 * 1024) text += "# a long note the player keeps in the settings file\n";
  return text;
}

// The read-only rows matter because replacing a file by renaming another over it asks for write
// permission on the folder only, so the file's own mode has to be respected separately. They are
// marked Anyone and so must be refused for root too, whom the mode bits normally don't stop. In
// 03640 the leading 3 is setgid and sticky together. A file with only a byte-order mark counts as
// new: the heading is written, after the mark.
const SaveCase kSaveCases[] = {
    {"TooLarge", Huge(), 0644, SaveCase::Plain, SaveCase::Anyone, "FILE is larger than 64 KiB", ""},
    {"Unreadable", "scale = 2\n", 0000, SaveCase::Plain, SaveCase::NotRoot, "can't read FILE: Permission denied", ""},
    {"Fifo", "", 0644, SaveCase::Fifo, SaveCase::Anyone, "FILE is not a regular file", ""},
    {"ReadOnly", "scale = 2\n", 0444, SaveCase::Plain, SaveCase::Anyone, "can't write FILE: Permission denied", ""},
    {"Private", "scale = 2\n", 0600, SaveCase::Plain, SaveCase::Anyone, "", "scale = 2\nfullscreen = yes\n"},
    {"SetGidAndSticky", "scale = 2\n", 03640, SaveCase::Plain, SaveCase::Anyone, "", "scale = 2\nfullscreen = yes\n"},
    {"OtherOwner", "scale = 2\n", 0644, SaveCase::Plain, SaveCase::Root, "", "scale = 2\nfullscreen = yes\n"},
    {"BehindLinks", "scale = 2\n", 0640, SaveCase::BehindLinks, SaveCase::Anyone, "", "scale = 2\nfullscreen = yes\n"},
    {"DanglingLink", "", 0644, SaveCase::DanglingLink, SaveCase::Anyone, "",
     "# Quorvane settings; the command line overrides them.\nfullscreen = yes\n"},
    {"ReadOnlyBehindLinks", "scale = 2\n", 0444, SaveCase::BehindLinks, SaveCase::Anyone,
     "can't write FILE: Permission denied", ""},
    {"ByteOrderMark", kBom + "scale = 2\r\n", 0644, SaveCase::Plain, SaveCase::Anyone, "",
     kBom + "scale = 2\r\nfullscreen = yes\r\n"},
    {"OnlyAByteOrderMark", kBom, 0644, SaveCase::Plain, SaveCase::Anyone, "",
     kBom + "# Quorvane settings; the command line overrides them.\nfullscreen = yes\n"},
};

// The test framework finds this by the type's namespace and prints the row's name on a failure;
// without it the struct would be dumped as raw bytes.
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

// Holds nothing of its own and only ties the tests to the row type.
class SaveSettingFile : public testing::TestWithParam<SaveCase> {};

// The row's file is built, its state noted, one save made, and then everything round it compared:
// the result, the links, mode and owner, the text, leftovers and finally what loading gives.
TEST_P(SaveSettingFile, NeverLosesWhatThePlayerWrote) {
  const SaveCase& c = GetParam();
  // The effective user counts, since that is whose rights the file calls are checked against.
  const bool root = ::geteuid() == 0;
  if (c.who == SaveCase::NotRoot && root) GTEST_SKIP() << "running as root, which chmod 000 doesn't stop";
  if (c.who == SaveCase::Root && !root) GTEST_SKIP() << "only root can make a file of another owner";
  support::TempDir dir;
  const fs::path path = dir.path / "quorvane" / "quorvane.conf";
  fs::create_directories(path.parent_path());
  // Two names are kept apart from here on: path is what the save is given, file is where the bytes
  // lie. They differ only in the rows with links.
  fs::path file = path;  // where the text is
  if (c.place == SaveCase::BehindLinks || c.place == SaveCase::DanglingLink) {
    // A dotfiles folder, reached by a relative link to a link.
    fs::create_directories(dir.path / "dotfiles");
    file = dir.path / "dotfiles" / "quorvane.conf";
    fs::create_symlink(dir.path / "dotfiles" / "quorvane.conf", dir.path / "dotfiles" / "current");
    // A relative link is resolved from the folder it lies in, here quorvane, not from the working
    // directory. The chain is path, then dotfiles/current, then the real file, so a save that
    // followed just one link would end at another link.
    fs::create_symlink("../dotfiles/current", path);
  }
  if (c.place == SaveCase::Fifo) {
    // Nothing is written into the pipe, as opening one for writing waits until a reader comes.
    ASSERT_EQ(::mkfifo(file.c_str(), c.mode), 0);
  } else if (c.place != SaveCase::DanglingLink) {
    std::ofstream(file, std::ios::binary) << c.before;
    // Set after the text is written: with 0444 or 0000 in place first, the stream could not open
    // the file. The temporary stream is closed by then, at the end of its own statement.
    fs::permissions(file, static_cast<fs::perms>(c.mode));
    if (c.who == SaveCase::Root) {
      ASSERT_EQ(::chown(file.c_str(), 4321, 4322), 0);
    }
  }
  struct stat before {};
  // The stat must fail for the dangling link, whose target doesn't exist yet, and succeed for
  // every other row. This checks that the set-up made what the row describes.
  ASSERT_EQ(::stat(file.c_str(), &before) != 0, c.place == SaveCase::DanglingLink);

  const platform::SaveResult result = platform::SaveSetting(path.string(), "fullscreen", "yes");
  std::string reason = c.reason;
  // The reason must name the file at the end of the links, not the link the save was given, so the
  // player learns which file to mend.
  if (const size_t at = reason.find("FILE"); at != std::string::npos) reason.replace(at, 4, file.string());
  EXPECT_EQ(result.saved, reason.empty());
  EXPECT_EQ(result.reason, reason);
  if (!result.saved) {
    EXPECT_EQ(result.message, reason + "; fullscreen = yes kept for this run only");
  }

  if (c.place == SaveCase::BehindLinks || c.place == SaveCase::DanglingLink) {
    // Renaming a new file onto the link's path would replace the link itself and cut the settings
    // off from the dotfiles folder.
    EXPECT_TRUE(fs::is_symlink(path)) << "the link became a file";
    EXPECT_EQ(fs::read_symlink(path), "../dotfiles/current");
    EXPECT_TRUE(fs::is_symlink(dir.path / "dotfiles" / "current"));
  }
  struct stat after {};
  // After the save the file must exist in every row: for the dangling link this shows that its
  // target was created.
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  // There is no earlier state to compare for a target that didn't exist. For the others st_mode
  // holds the file's type as well as its permissions, so both are checked.
  if (c.place != SaveCase::DanglingLink) {
    EXPECT_EQ(after.st_mode, before.st_mode) << std::oct << after.st_mode << " was " << before.st_mode;
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
  }
  if (c.place == SaveCase::Fifo) {
    // The pipe is checked by its type only; reading it would wait for a writer.
    EXPECT_TRUE(S_ISFIFO(after.st_mode));
  } else {
    // Comes after the mode was compared, so this added bit can't disturb that check.
    fs::permissions(file, fs::perms::owner_read, fs::perm_options::add);  // the unreadable row's, to compare
    EXPECT_EQ(support::ReadFile(file), result.saved ? c.after : c.before);
  }
  // A temporary file could lie beside the link or beside the real file, so both folders are
  // searched; for rows without links they are the same one.
  for (const fs::path& folder : {path.parent_path(), file.parent_path()}) {
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
      EXPECT_EQ(e.path().string().find(".tmp."), std::string::npos) << e.path() << " was left";
    }
  }
  if (result.saved) {
    // The expected settings come from the old text plus the one change, so all else the player had
    // set must still be read the same. No warnings are wanted here, hence the null pointer.
    WindowSettings expected = platform::ParseSettings(c.before, nullptr);
    expected.fullscreen = true;
    std::vector<std::string> warnings;
    // Loaded through the path the save was given, which also shows that reading follows the links.
    EXPECT_EQ(platform::LoadSettings(path.string(), &warnings), expected);
    EXPECT_EQ(warnings, std::vector<std::string>{});
  }
}

// The last argument names each test after its row, so a failure reads as "Fifo" rather than as the
// row's number.
INSTANTIATE_TEST_SUITE_P(Settings, SaveSettingFile, testing::ValuesIn(kSaveCases),
                         [](const testing::TestParamInfo<SaveCase>& row) { return std::string(row.param.name); });

// The folder comes from XDG_CONFIG_HOME when that is an absolute path; a relative value is treated
// as if it were not set, and the path is then built from HOME and .config.
TEST(Settings, ThePathFollowsXdg) {
  setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(platform::SettingsPath(), "/tmp/xdg/quorvane/quorvane.conf");
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(platform::SettingsPath(), "/home/player/.config/quorvane/quorvane.conf");
  // With the variable gone altogether the answer is the same as for the relative value, so both
  // ways to the fallback are covered.
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(platform::SettingsPath(), "/home/player/.config/quorvane/quorvane.conf");
}

}  // namespace
