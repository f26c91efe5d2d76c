/*
 * Turns the command line into an Options and builds the help text, both from two tables: the
 * option rows below and the setting rows of the platform library. Flags() joins the tables into
 * one list, and getopt_long hands back an index into it, so a parsed option leads straight to its
 * row. An option row acts through its apply function, while a setting is stored as key and text in
 * o.window. Combinations are mostly judged after the parsing loop, because options may come in any
 * order. A refusal goes through Bad and exits, so ParseCommandLine returns only options it has
 * accepted.
 */
#include "cli.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datadir.h"
#include "platform/live/settings.h"
#include "platform/live/settings_table.h"

#ifndef QUORVANE_VERSION
// Used when the build defines no version; --version prints it.
#define QUORVANE_VERSION "0"
#endif

namespace {

// A refused command line is one line: the reason, which names what was
// wanted. The whole usage would bury it; --help is one word away.
[[noreturn]] void Bad(const std::string& message) {
  std::fprintf(stderr, "quorvane: %s\n", message.c_str());
  // Exiting here, not returning an error, lets the apply functions, which have no result, refuse a
  // value in the middle of parsing.
  std::exit(2);
}

// The options that are no settings (the settings' are the rows of
// settings_table.h). `needs`: what an empty value would wrongly stand for,
// for an option whose value must not be empty.
struct OptionRow {
  std::string_view flag;
  // 0 when there is none. This feeds the help column only: the letters getopt_long accepts are
  // spelled out in ParseCommandLine's "+:h", so a new one has to be added there and mapped to its
  // flag too.
  char shortName;
  std::string_view valueName;  // empty: the option takes no value
  // nullptr leaves an empty value to apply, whose own parsing then refuses it.
  const char* needs;
  std::string_view help;
  // Runs once per occurrence, in command-line order: a repeated option replaces its earlier value
  // unless apply appends, as --shot-at does.
  void (*apply)(Options& o, const std::string& value);
};

// --help must stay the first row, since ParseCommandLine takes flags[0] for -h. The order is
// otherwise that of the help text.
constexpr OptionRow kOptionRows[] = {
    {"--help", 'h', "", nullptr, "show this help and exit",
     [](Options&, const std::string&) {
       // This exits while the parsing loop is still running: a bad option before --help is refused
       // first, one after it is not looked at.
       std::fputs(UsageText().c_str(), stdout);
       std::exit(0);
     }},
    {"--version", 0, "", nullptr, "show the version and exit",
     [](Options&, const std::string&) {
       std::printf("quorvane %s\n", QUORVANE_VERSION);
       std::exit(0);
     }},
    {"--headless", 0, "", nullptr, "run without a window, as fast as possible; text goes to stdout",
     [](Options& o, const std::string&) { o.headless = true; }},
    {"--input", 0, "FILE", "a file name", "play the key events of an input script or recording",
     [](Options& o, const std::string& v) {
       // --input and --watch share o.input, and o.watch tells which of them filled it. Each row
       // tests for the other, so the pair is refused in either order.
       if (o.watch) Bad("--input and --watch exclude each other");
       o.input = v;
     }},
    {"--watch", 0, "FILE", "a file name",
     "play a recording, a save state or a record of the hall of fame in the window at the\n"
     "real pace, the player's keys kept from the game, and end at its end (Esc leaves)",
     [](Options& o, const std::string& v) {
       // An empty FILE is refused before apply runs, so a nonempty input means that a file was
       // given already.
       if (!o.input.empty()) Bad("--input and --watch exclude each other");
       o.input = v;
       o.watch = true;
     }},
    {"--load-state", 0, "FILE", "a file name",
     "start from a save state: replay it flat out, check it, go on (an --input continues from it)",
     [](Options& o, const std::string& v) { o.loadState = v; }},
    {"--verify", 0, "FILE", "a file name",
     "replay a state or a recording headless and print one line: its end tick, the\n"
     "machine hash there, the score, and whether it matched its end (status 0, else 1)",
     [](Options& o, const std::string& v) { o.verify = v; }},
    {"--scores", 0, "", nullptr, "print the hall of fame, the best ten games of each difficulty and mode, as a table",
     [](Options& o, const std::string&) { o.scores = true; }},
    {"--splits", 0, "", nullptr, "with --scores: each game's frames and time on every level",
     [](Options& o, const std::string&) { o.splits = true; }},
    {"--data-dir", 0, "DIR", "a directory", "read the game's data files from DIR",
     [](Options& o, const std::string& v) { o.dataDir = v; }},
    {"--record", 0, "FILE", "a file name", "write every key event received, with its tick, as a script",
     [](Options& o, const std::string& v) { o.record = v; }},
    {"--hash-log", 0, "FILE", "a file name", "write one line per refresh: the tick and a hash of the screen",
     [](Options& o, const std::string& v) { o.hashLog = v; }},
    {"--shot-at", 0, "TICK:FILE", nullptr, "a PNG of the screen at refresh TICK, from 1 (repeatable)",
     [](Options& o, const std::string& v) {
       const size_t colon = v.find(':');
       uint64_t tick = 0;
       auto [p, ec] = std::from_chars(v.data(), v.data() + (colon == std::string::npos ? v.size() : colon), tick);
       // The missing colon is tested first, because v.data() + colon means nothing without one.
       // The number must end exactly at the colon: "120:out/a.png" gives tick 120 and "out/a.png",
       // while "12x:a.png" and ":a.png" fail. Only the first colon separates, so the file name may
       // hold others.
       if (colon == std::string::npos || ec != std::errc{} || p != v.data() + colon || colon + 1 >= v.size())
         Bad("--shot-at wants TICK:FILE");
       // Refreshes are counted from 1, as in the hash log: the machine starts at
       // time 0, inside no refresh, and the first one it reaches is tick 1.
       if (tick == 0) Bad("--shot-at wants a TICK of 1 or more: the first refresh is tick 1");
       o.shots.push_back({tick, v.substr(colon + 1)});
     }},
    {"--timedemo", 0, "", nullptr, "with --headless and --input: print frames and time per frame",
     [](Options& o, const std::string&) { o.timedemo = true; }},
    {"--video", 0, "FILE", "a file name",
     "the picture as a video, one frame per refresh at 70.086 Hz:\n"
     ".mkv lossless at 640x400, .mp4 (H.264) or .webm (VP9) at 1280x960",
     [](Options& o, const std::string& v) { o.video = v; }},
    {"--video-scale", 0, "N", nullptr, "the video at N times 320x200 (1..8), shown at 4:3",
     [](Options& o, const std::string& v) {
       auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), o.videoScale);
       // Trailing characters are refused as well as a bad number. 0 must stay out of range, since
       // the checks after the loop read a scale of 0 as no --video-scale.
       if (ec != std::errc{} || p != v.data() + v.size() || o.videoScale < 1 || o.videoScale > 8)
         Bad("--video-scale wants a number 1..8");
     }},
    {"--video-size", 0, "WxH", nullptr, "the video at W x H pixels, the 4:3 picture centred in it",
     [](Options& o, const std::string& v) {
       const char* end = v.data() + v.size();
       auto [x, ec] = std::from_chars(v.data(), end, o.videoWidth);
       // For "1280x960" the first call stops at the 'x' and the second reads 960 up to the end.
       // With no 'x' there, as in "1280", the second call gets an empty range, which from_chars
       // reports as an error, so the test below covers that case too.
       auto [p, ec2] =
           x < end && *x == 'x' ? std::from_chars(x + 1, end, o.videoHeight) : std::from_chars(end, end, o.videoHeight);
       if (ec != std::errc{} || ec2 != std::errc{} || p != end || o.videoWidth < 16 || o.videoHeight < 16 ||
           o.videoWidth > 7680 || o.videoHeight > 4320)
         Bad("--video-size wants WIDTHxHEIGHT, from 16x16 to 7680x4320");
     }},
};

// Every long option getopt_long is given: an option row, or a setting's flag
// (its on or its off flag).
struct Flag {
  // Needs two leading dashes and a terminating zero right after the text: ParseCommandLine passes
  // data() + 2 to getopt_long as a C string.
  std::string_view flag;
  bool takesValue;
  // Exactly one of option and setting is set; ParseCommandLine tests option first.
  const OptionRow* option = nullptr;
  const platform::SettingRow* setting = nullptr;
  // Set for a setting's off flag, which takes no value and stores "no" where a plain on flag
  // stores "yes".
  bool off = false;
};

// The position in this list becomes the option's getopt_long value, so the list must not change
// while parsing goes on. Entries point at the table rows, which therefore have to outlive it.
std::vector<Flag> Flags() {
  std::vector<Flag> flags;
  for (const OptionRow& row : kOptionRows) flags.push_back({row.flag, !row.valueName.empty(), &row});
  for (const platform::SettingRow& row : platform::SettingRows()) {
    flags.push_back({row.flag, !row.valueName.empty(), nullptr, &row});
    if (!row.offFlag.empty()) flags.push_back({row.offFlag, false, nullptr, &row, true});
  }
  return flags;
}

// How many single-character edits (a character in, out, changed, or two side by
// side swapped) turn `a` into `b`.
size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i characters of `a` and the first j of `b`; the
  // first row and column are plain insertions or deletions against an empty text.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // Two neighbours swapped count as one edit, not two changes. For "--inptu" against "--input"
      // the last cell takes d[5][5] + 1, which is 0 + 1, as "--inp" is the same in both.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// The option a mistyped or shortened one most likely meant: the one flag that
// starts with it, or the nearest within a couple of typos; none when unclear.
std::string_view Nearest(const std::vector<Flag>& flags, std::string_view given) {
  // A value attached with '=' would add to every distance and spoil the prefix test.
  given = given.substr(0, given.find('='));
  // Too short to tell anything: "--" begins every row of kOptionRows.
  if (given.size() < 3) return {};
  std::string_view prefixed, nearest;
  size_t prefixes = 0, best = std::string_view::npos, ties = 0;
  for (const Flag& f : flags) {
    // For a flag shorter than `given`, substr yields the whole flag, which can't be equal, so it
    // is no match.
    if (f.flag.substr(0, given.size()) == given) {
      prefixed = f.flag;
      ++prefixes;
    }
    const size_t d = EditDistance(given, f.flag);
    if (d < best) {
      best = d;
      nearest = f.flag;
      // A strictly nearer flag voids the ties counted at the old distance.
      ties = 0;
    } else if (d == best) {
      ++ties;
    }
  }
  // A single prefix match wins however far away the flag is by edits. "--ver" begins both
  // --version and --verify, so it falls through to the distance test.
  if (prefixes == 1) return prefixed;
  // The length includes the dashes: "--hedles" has 8 characters and may be two edits off, which is
  // its distance from "--headless".
  const size_t allowed = given.size() >= 8 ? 2 : 1;
  return best <= allowed && ties == 0 ? nearest : std::string_view();
}

// Serves the options getopt_long rejects and also the abbreviations it accepts but
// ParseCommandLine doesn't.
[[noreturn]] void UnknownOption(const std::vector<Flag>& flags, std::string_view given) {
  std::string message = "unknown option " + platform::Shown(given);
  if (const std::string_view meant = Nearest(flags, given); !meant.empty())
    message.append("; did you mean ").append(meant).append("?");
  Bad(message + " (quorvane --help lists them)");
}

// getopt_long's `val` for flags[i]: above every character, so that a short
// option's optopt can't be taken for one.
constexpr int kFirstFlag = 256;

// One line of --help: the option in the left column, the help beside it (or
// below, when the option is too wide); a help's further lines go under its first.
void AddHelpLine(std::string& out, char shortName, std::string_view flags, std::string_view help) {
  constexpr size_t kColumn = 25;
  std::string left = shortName ? std::string("  -") + shortName + ", " : std::string("      ");
  left += flags;
  // A left part of up to 25 characters keeps its help on the same line, with at least two spaces
  // between. "      --load-state FILE" has 23 and is padded to 25; "      --shot-at TICK:FILE" has
  // 25 and is padded to 27, so its help starts two columns late instead of moving below.
  if (left.size() + 2 <= kColumn + 2) {
    left.resize(std::max(kColumn, left.size() + 2), ' ');
  } else {
    left += '\n';
    left.append(kColumn, ' ');
  }
  out.append(left);
  // Each pass moves one line with its newline into `out` and indents the next; the last line stays
  // in `help` for the append below.
  for (size_t newline; (newline = help.find('\n')) != std::string_view::npos; help.remove_prefix(newline + 1))
    out.append(help.substr(0, newline + 1)).append(kColumn, ' ');
  out.append(help).append("\n");
}

// `text` wrapped at spaces into lines of at most `width` characters.
std::string Wrapped(std::string_view text, size_t width) {
  std::string out;
  size_t lineStart = 0;
  while (!text.empty()) {
    const size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    // The extra 1 is the joining space. At width 10, "alpha beta" just fits (5 + 1 + 4) and
    // "gamma" starts a new line. A word longer than the width is not cut: it gets a line of its
    // own, because an empty line never breaks.
    if (out.size() > lineStart && out.size() - lineStart + 1 + word.size() > width) {
      out += '\n';
      lineStart = out.size();
    } else if (out.size() > lineStart) {
      out += ' ';
    }
    out += word;
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
  }
  return out + "\n";
}

}  // namespace

// The option and setting lines come from the tables the parser uses, so a new row shows up here by
// itself. The prose about keys, files and exit statuses is literal and has to be kept in step by
// hand.
std::string UsageText() {
  std::string out =
      "Usage: quorvane [OPTION]...\n"
      "Steer a worm that never stops moving through nine levels (320x200, 256 colours, 70 Hz).\n"
      "\n";
  for (const OptionRow& row : kOptionRows)
    AddHelpLine(
        out, row.shortName,
        row.valueName.empty() ? std::string(row.flag) : std::string(row.flag) + " " + std::string(row.valueName),
        row.help);
  for (const platform::SettingRow& row : platform::SettingRows()) {
    std::string flag(row.flag);
    if (!row.valueName.empty()) flag.append(" ").append(row.valueName);
    // An off flag without help of its own shares the on flag's line; one with its own help gets a
    // separate line below.
    if (!row.offFlag.empty() && row.offHelp.empty()) flag.append(", ").append(row.offFlag);
    AddHelpLine(out, 0, flag, row.help);
    if (!row.offHelp.empty()) AddHelpLine(out, 0, row.offFlag, row.offHelp);
  }
  out +=
      "\n"
      "Keys: Left and Right steer; Up, Down and Enter choose in the menus; Esc ends a game;\n"
      "B leaves the options. The window keeps F1 (its menu), Pause (hold or resume the game),\n"
      "Alt+Enter and F11 (fullscreen), F12 (a screenshot), F5 and F9 (save and load a state) and\n"
      "F8 (held: the last 30 s backwards, play goes on from where it is let go) for itself;\n"
      "losing the focus pauses too.\n"
      "The window's menu (F1, or a controller's Guide or Back) holds the game while it is open:\n"
      "Resume, Save state, Load state (every slot, newest first; load or delete one), Screenshot,\n"
      "Settings (fullscreen, aspect, integer scale, pause on focus loss, the start's hint), Keys\n"
      "(each game key and controller button rebound by pressing the new one, or reset; saved at\n"
      "once), Help, Hall of fame (the games kept; delete one) and Quit. Up, Down and Enter\n"
      "choose; Esc goes back; F1 closes it.\n"
      "A game controller plays as keys: D-pad and left stick the arrows, A Enter, B Esc,\n"
      "X and Y Space, Start the pause.\n"
      "\n";
  std::string settings = "Settings: " + platform::SettingsPlace() + ", ";
  settings += "key = value lines:";
  for (const platform::SettingRow& row : platform::SettingRows()) settings.append(" ").append(row.key).append(",");
  // Turns the comma left by the last key into the semicolon. This counts on at least one setting
  // row, or the colon after "lines" would be replaced.
  settings.back() = ';';
  settings += " KEY = KEY rewires a key (A = Left); pad-INPUT = KEY, pause or none maps a controller input (";
  for (int i = 0; i < platform::kPadInputs; ++i)
    settings.append(i ? " " : "").append(platform::PadInputName(static_cast<platform::PadInput>(i)));
  settings += "). The command line wins. Yes or no: also on/off, true/false, 1/0; names in any case.";
  // Wrapped at run time, because the place of the settings and the list of keys have no fixed
  // length.
  out += Wrapped(settings, 88);
  out +=
      "\n"
      "The game's files are read from --data-dir DIR when given; else from the\n"
      "working directory when it holds QUORVA.INI; else from the installed\n"
      "share/quorvane beside the program's bin/ directory. Names match in any case.\n"
      "\n"
      "Outputs replace their files only once the run has started (its first refresh):\n"
      "until then each is written beside its file, which a failed start leaves as it\n"
      "was. Two outputs on one file, or one on the input script or a data file, are\n"
      "refused.\n"
      "\n"
      "Exit status: 0 on an orderly end (quitting, a closed window, a stop signal),\n"
      "1 when no display can be opened or the connection to it is lost (for --verify:\n"
      "a state or recording that comes out otherwise), 2 for a bad command line,\n"
      "input script or output file, 3 when the input script ran out,\n"
      "66 when a data file is missing or unreadable, 74 when an output failed to be\n"
      "written or a stop came while its write was held up, 100/106/203/215 after a\n"
      "runtime error of that number.\n";
  return out;
}

Options ParseCommandLine(int argc, char** argv) {
  const std::vector<Flag> flags = Flags();
  // The names in here point into the texts `flags` refers to, and each val is kFirstFlag plus the
  // index in `flags`, which nameOf undoes.
  std::vector<option> longOptions;
  for (size_t i = 0; i < flags.size(); ++i)
    longOptions.push_back({flags[i].flag.data() + 2, flags[i].takesValue ? required_argument : no_argument, nullptr,
                           kFirstFlag + static_cast<int>(i)});
  // getopt_long finds the end of the table by an all-zero entry.
  longOptions.push_back({});
  auto nameOf = [&](int val) { return std::string(flags[static_cast<size_t>(val - kFirstFlag)].flag); };

  Options o;
  // Quiet: the messages are ours. "+": the first argument that is no option
  // ends them (and is refused below), as does "--".
  opterr = 0;
  optind = 0;  // from the start, on glibc and musl alike
  for (;;) {
    // The ':' after the '+' has a missing value reported as ':' and not as '?', which the messages
    // below rely on.
    const int c = getopt_long(argc, argv, "+:h", longOptions.data(), nullptr);
    if (c == -1) break;
    // glibc and musl say '?' for a value given to an option that takes none;
    // mingw-w64's getopt_long says ':', as for a value missing.
    const bool valueRefused =
        optopt >= kFirstFlag && (c == '?' || (c == ':' && !flags[optopt - kFirstFlag].takesValue));
    if (valueRefused) Bad("option '" + nameOf(optopt) + "' takes no argument");
    // A nonzero optopt is an unknown short letter. The text is rebuilt from it because optind
    // moves past a cluster such as -xh only at its end; for an unknown long option the whole
    // argument is argv[optind - 1].
    if (c == '?') UnknownOption(flags, optopt ? std::string{'-', static_cast<char>(optopt)} : argv[optind - 1]);
    // No short option takes a value, so optopt is a long option's val here and nameOf can index
    // with it.
    if (c == ':') Bad("option '" + nameOf(optopt) + "' needs an argument");
    const Flag& flag = c == 'h' ? flags[0] : flags[static_cast<size_t>(c - kFirstFlag)];
    // In "--input a.txt" optarg is argv[optind - 1] itself and the option stands one before it; in
    // "--input=a.txt" optarg points into the middle of argv[optind - 1], which is then the option.
    // Hence a comparison of pointers, not of text. -h has no long name to compare.
    if (c != 'h') {
      // getopt_long takes any unambiguous abbreviation; the options are their full names only.
      const std::string_view given = optarg && optarg == argv[optind - 1] ? argv[optind - 2] : argv[optind - 1];
      // "--headl" ends here although getopt_long took it for --headless, and the message suggests
      // the full name.
      if (given.substr(0, given.find('=')) != flag.flag) UnknownOption(flags, given);
    }
    const std::string value = optarg ? optarg : "";
    if (flag.option) {
      // An empty name would silently mean "none" (or the working directory).
      if (flag.option->needs && value.empty())
        Bad("option '" + std::string(flag.flag) + "' needs " + flag.option->needs + ", not an empty argument");
      flag.option->apply(o, value);
    } else if (!flag.takesValue) {
      o.window.Set(std::string(flag.setting->key), flag.off ? "no" : "yes");
    } else if (const std::optional<std::string> v = platform::SettingValue(*flag.setting, value)) {
      // Stores the text SettingValue returned, not the argument as typed; no result means the
      // value was refused and leads to the message below.
      o.window.Set(std::string(flag.setting->key), *v);
    } else {
      Bad(std::string(flag.flag) + " wants " + platform::SettingWants(*flag.setting) + ", not " +
          platform::Shown(value));
    }
  }
  if (optind < argc) Bad("unexpected argument " + platform::Shown(argv[optind]) + ": quorvane takes options only");
  if (o.watch && (o.headless || !o.loadState.empty() || o.timedemo))
    Bad("--watch plays in the window alone, without --headless, --load-state or --timedemo");
  // --watch fills o.input too, but with --timedemo it was refused just above, so the input here is
  // one from --input.
  if (o.timedemo && (!o.headless || o.input.empty())) Bad("--timedemo needs --headless and --input");
  // --watch is caught through o.input and --timedemo through the --headless it needs; --scores is
  // left to its own check below.
  if (!o.verify.empty() && (o.headless || !o.input.empty() || !o.loadState.empty() || !o.record.empty() ||
                            !o.hashLog.empty() || !o.shots.empty() || !o.video.empty() || !o.window.given.empty()))
    Bad("--verify takes no other option but --data-dir");
  if (o.splits && !o.scores) Bad("--splits needs --scores");
  if (o.scores && (o.headless || !o.input.empty() || !o.loadState.empty() || !o.verify.empty() || !o.record.empty() ||
                   !o.hashLog.empty() || !o.shots.empty() || !o.video.empty() || !o.window.given.empty() || o.dataDir))
    Bad("--scores takes no other option but --splits");
  // 0 stands for not given in both fields, as their rows accept nothing below 1 and 16.
  if ((o.videoScale || o.videoWidth) && o.video.empty()) Bad("--video-scale and --video-size need --video");
  if (o.videoScale && o.videoWidth) Bad("--video-scale and --video-size exclude each other");
  // Comes last, so the disk is consulted about the directory only once the options agree with each
  // other.
  if (o.dataDir) {
    if (std::string problem = DataDirectoryProblem(*o.dataDir); !problem.empty())
      Bad("--data-dir '" + *o.dataDir + "': " + problem);
  }
  return o;
}
