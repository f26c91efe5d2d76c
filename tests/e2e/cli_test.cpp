// The command line as the binary answers it: what it refuses, with which line
// and status, and what it answers at once.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "cli.h"
#include "platform/live/settings.h"
#include "support/harness.h"

namespace {

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// ParseCommandLine in this process, for command lines it takes (it ends the
// process on the others).
Options Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "quorvane");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return ParseCommandLine(static_cast<int>(args.size()), argv.data());
}

// Each refused command line ends with 2 before the game starts: nothing on
// stdout, and one line on stderr, the reason; a mistyped or shortened option
// names the one it most likely meant.
TEST(CommandLine, RefusedWithTheReasonAndExit2) {
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"--help=foo"}, "quorvane: option '--help' takes no argument"},
      {{"--version=2"}, "quorvane: option '--version' takes no argument"},
      {{"--headless=yes"}, "quorvane: option '--headless' takes no argument"},
      {{"--frobnicate"}, "quorvane: unknown option '--frobnicate' (quorvane --help lists them)"},
      {{"-x"}, "quorvane: unknown option '-x' (quorvane --help lists them)"},
      {{"--fulscreen"},
       "quorvane: unknown option '--fulscreen'; did you mean --fullscreen? (quorvane --help lists them)"},
      {{"--hedless"}, "quorvane: unknown option '--hedless'; did you mean --headless? (quorvane --help lists them)"},
      {{"--scale=2", "--inptu=x"},
       "quorvane: unknown option '--inptu=x'; did you mean --input? (quorvane --help lists them)"},
      {{"demo.txt"}, "quorvane: unexpected argument 'demo.txt': quorvane takes options only"},
      {{"--headless", "-"}, "quorvane: unexpected argument '-': quorvane takes options only"},
      {{"--headless", ""}, "quorvane: unexpected argument '': quorvane takes options only"},
      {{"--input"}, "quorvane: option '--input' needs an argument"},
      {{"--input", ""}, "quorvane: option '--input' needs a file name, not an empty argument"},
      {{"--record="}, "quorvane: option '--record' needs a file name, not an empty argument"},
      {{"--hash-log", ""}, "quorvane: option '--hash-log' needs a file name, not an empty argument"},
      {{"--data-dir", ""}, "quorvane: option '--data-dir' needs a directory, not an empty argument"},
      {{"--shot-at", "shot.png"}, "quorvane: --shot-at wants TICK:FILE"},
      {{"--shot-at", "5:"}, "quorvane: --shot-at wants TICK:FILE"},
      {{"--shot-at", "0:shot.png"}, "quorvane: --shot-at wants a TICK of 1 or more: the first refresh is tick 1"},
      {{"--scale", "17"}, "quorvane: --scale wants auto or a number 1..16, not '17'"},
      {{"--language", "sv"}, "quorvane: --language wants fi or en, not 'sv'"},
      {{"--language="}, "quorvane: --language wants fi or en, not ''"},
      {{"--timedemo", "--headless"}, "quorvane: --timedemo needs --headless and --input"},
      {{"--verify", "demo.txt", "--headless"}, "quorvane: --verify takes no other option but --data-dir"},
      {{"--verify", "demo.txt", "--hash-log", "h.txt"}, "quorvane: --verify takes no other option but --data-dir"},
      {{"--data-dir", "nowhere"}, "quorvane: --data-dir 'nowhere': no such directory"},
      {{"--data-dir", "QUORVA.INI"}, "quorvane: --data-dir 'QUORVA.INI': not a directory"},
      // -- ends the options; what follows is no option, and quorvane takes none.
      {{"--headless", "--", "demo.txt"}, "quorvane: unexpected argument 'demo.txt': quorvane takes options only"},
      {{"--", "--headless"}, "quorvane: unexpected argument '--headless': quorvane takes options only"},
      // Options are their full names: no abbreviations.
      {{"--head"}, "quorvane: unknown option '--head'; did you mean --headless? (quorvane --help lists them)"},
      {{"--no-pause"},
       "quorvane: unknown option '--no-pause'; did you mean --no-pause-on-focus-loss? (quorvane --help lists them)"},
      {{"--windowed=no"}, "quorvane: option '--windowed' takes no argument"},
      {{"--aspect"}, "quorvane: option '--aspect' needs an argument"},
      // What the terminal is shown of a bad argument is escaped.
      {{"--aspect", "\x1b]0;pwned\x07"}, "quorvane: --aspect wants 4:3 or none, not '\\x1b]0;pwned\\x07'"},
      {{"--\x1b[2J"}, "quorvane: unknown option '--\\x1b[2J' (quorvane --help lists them)"},
      {{"--headless", "--data-dir=nowhere/"}, "quorvane: --data-dir 'nowhere/': no such directory"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "] ";
    SCOPED_TRACE(shown);
    support::TempDir dir;
    std::ofstream(dir.path / "QUORVA.INI") << "1\n";
    const support::Run run = support::RunCommandLine(c.args, dir);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string(c.reason) + "\n");
  }
}

TEST(CommandLine, HelpAndVersionAnswerOnStdoutWithExit0) {
  support::TempDir dir;
  const support::Run help = support::RunCommandLine({"--headless", "--help"}, dir);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: quorvane [OPTION]...\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("66 when a data file is missing"), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");
  const support::Run version = support::RunCommandLine({"--version"}, dir);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("quorvane [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;
}

// One rule for a setting's value, in the settings file and on the command line
// alike (--KEY VALUE and --KEY=VALUE): names in any case, yes/no in its usual
// spellings, and a refused value shown back.
TEST(CommandLine, TakesASettingsValueByTheSameRuleAsTheFile) {
  const struct {
    const char* key;
    const char* value;
    const char* taken;         // as the file spells it; nullptr: refused
    const char* refusal = "";  // what the warning says after "KEY wants "
  } cases[] = {
      {"aspect", "None", "none"},
      {"aspect", "4:3", "4:3"},
      {"aspect", "square", nullptr, "4:3 or none, not 'square'"},
      {"present", "VSync", "vsync"},
      {"present", "DOS-Rate", "dos-rate"},
      {"present", "70", nullptr, "vsync or dos-rate, not '70'"},
      {"scale", "Auto", "auto"},
      {"scale", "16", "16"},
      {"scale", "+3", "3"},
      {"scale", "0", nullptr, "auto or a number 1..16, not '0'"},
      {"scale", "17", nullptr, "auto or a number 1..16, not '17'"},
      {"scale", "-2", nullptr, "auto or a number 1..16, not '-2'"},
      {"scale", "2x", nullptr, "auto or a number 1..16, not '2x'"},
      {"scale", "", nullptr, "auto or a number 1..16, not ''"},
      {"scale", "9999999999999", nullptr, "auto or a number 1..16, not '9999999999999'"},
      {"fullscreen", "On", "yes"},
      {"fullscreen", "TRUE", "yes"},
      {"fullscreen", "1", "yes"},
      {"fullscreen", "Yes", "yes"},
      {"fullscreen", "off", "no"},
      {"fullscreen", "False", "no"},
      {"fullscreen", "0", "no"},
      {"fullscreen", "NO", "no"},
      {"fullscreen", "maybe", nullptr, "yes or no, not 'maybe'"},
      {"integer-scale", "y", nullptr, "yes or no, not 'y'"},
      {"pause-on-focus-loss", "oFF", "no"},
      {"language", "EN", "en"},
      {"language", "sv", nullptr, "fi or en, not 'sv'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = [" + c.value + "]");
    const platform::SettingRow* row = platform::FindSettingRow(c.key);
    ASSERT_NE(row, nullptr);
    std::vector<std::string> warnings;
    const platform::WindowSettings file =
        platform::ParseSettings(std::string(c.key) + " = " + c.value + "\n", &warnings);
    if (c.taken) {
      EXPECT_EQ(warnings, std::vector<std::string>{});
      EXPECT_EQ(platform::GetSetting(file, *row), c.taken);
    } else {
      EXPECT_EQ(warnings, std::vector<std::string>{std::string("line 1: ") + c.key + " wants " + c.refusal});
      EXPECT_EQ(file, platform::WindowSettings{});
    }
    // A yes/no setting is a pair of flags on the command line; the others take the value.
    if (row->valueName.empty()) continue;
    const std::string flag(row->flag);
    if (c.taken) {
      for (const std::vector<std::string>& args : {std::vector<std::string>{flag, c.value}, {flag + "=" + c.value}}) {
        const Options o = Parse(args);
        EXPECT_EQ(o.window.given, (std::vector<std::pair<std::string, std::string>>{{c.key, c.taken}})) << args[0];
      }
    } else {
      support::TempDir dir;
      const support::Run run = support::RunCommandLine({flag, c.value}, dir);
      EXPECT_EQ(run.exitCode, 2);
      EXPECT_EQ(FirstLine(run.err), "quorvane: " + flag + " wants " + c.refusal);
    }
  }
}

// The flags of a yes/no setting, in order: the last one given wins.
TEST(CommandLine, FlagsSetTheirSettingsInTheOrderGiven) {
  const Options o = Parse({"--fullscreen", "--no-pause-on-focus-loss", "--windowed", "--integer-scale",
                           "--pause-on-focus-loss", "--headless", "--"});
  EXPECT_TRUE(o.headless);
  std::vector<std::string> warnings;
  const platform::WindowSettings s = platform::ResolveSettings(
      o.window, "fullscreen = yes\npause-on-focus-loss = no\nintegrer = 2\nscale = 3\n", &warnings);
  EXPECT_FALSE(s.fullscreen);
  EXPECT_TRUE(s.integerScale);
  EXPECT_TRUE(s.pauseOnFocusLoss);
  EXPECT_EQ(s.scale, 3);
  EXPECT_EQ(warnings, std::vector<std::string>{"line 3: unknown key 'integrer'"});
}

// Every option --help names is in the README's table and in the man page, as are
// both flags of every setting.
TEST(CommandLine, EveryOptionIsInTheHelpAndTheDocs) {
  support::TempDir dir;
  const std::string help = support::RunCommandLine({"--help"}, dir).out;
  std::vector<std::string> flags;
  for (const platform::SettingRow& row : platform::SettingRows()) {
    flags.emplace_back(row.flag);
    if (!row.offFlag.empty()) flags.emplace_back(row.offFlag);
  }
  for (const std::string& flag : flags) EXPECT_NE(help.find(" " + flag), std::string::npos) << flag;
  const std::regex option("--[a-z][a-z-]*");
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
    flags.push_back(it->str());
  const std::string readme = support::ReadFile(support::SourceDir() / "README.md");
  const std::string man = support::ReadFile(support::SourceDir() / "dist" / "quorvane.6");
  for (const std::string& flag : flags) {
    EXPECT_TRUE(std::regex_search(readme, std::regex("`" + flag + "[` ]"))) << flag << " is not in README.md";
    std::string manFlag;  // roff spells every - of an option \-
    for (char ch : flag) manFlag += ch == '-' ? std::string("\\-") : std::string(1, ch);
    bool inMan = false;
    for (size_t at = man.find(manFlag); at != std::string::npos && !inMan; at = man.find(manFlag, at + 1)) {
      const char next = at + manFlag.size() < man.size() ? man[at + manFlag.size()] : ' ';
      inMan = !std::islower(static_cast<unsigned char>(next)) && next != '\\';
    }
    EXPECT_TRUE(inMan) << manFlag << " is not in dist/quorvane.6";
  }
}

// Tick 1 is the first refresh a run goes through, so it is the earliest shot.
TEST(CommandLine, ShotAtTheFirstRefresh) {
  support::RunOptions options;
  options.extraArgs = {"--shot-at", "1:first.png"};
  support::TempDir dir;
  const support::Run run = support::RunQuorvane("wait 5\npress Space\nwait 5\n", options, dir);
  EXPECT_EQ(run.exitCode, 3) << run.err;
  EXPECT_EQ(support::ReadFile(dir.path / "first.png").substr(0, 8), "\x89PNG\r\n\x1a\n") << run.err;
}

}  // namespace
