#include "platform/session/script.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/escape.h"
#include "platform/files.h"
#include "platform/language.h"

namespace platform {
using namespace ::host;
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The first blank-separated word of `rest`, which loses it.
std::string_view NextWord(std::string_view& rest) {
  rest = Trim(rest);
  size_t end = rest.find_first_of(" \t");
  std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view{} : Trim(rest.substr(end));
  return word;
}

std::optional<uint64_t> ParseCount(std::string_view s) {
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || p != s.data() + s.size() || s.empty() || v > kMaxScriptCount) return std::nullopt;
  return v;
}

// One line cut into its parts. A '#' starts a comment that runs to the end of
// the line, except in the argument of type and shot, which take the rest of
// the line as it stands (`text`).
struct Line {
  static constexpr size_t kFields = 3;             // the most any command takes (state-end)
  std::string_view command;                        // the first word; empty for a blank line or a comment
  std::array<std::string_view, kFields> fields{};  // the words after it up to a comment ("" past count)
  size_t count = 0;                                // how many words there are, kept or not
  std::string_view text;                           // all of the line after the command, '#' and all
};

Line Tokenize(std::string_view raw) {
  Line line;
  std::string_view words = raw.substr(0, raw.find('#'));
  line.command = NextWord(words);
  if (line.command.empty()) return line;
  line.text = raw.substr(static_cast<size_t>(line.command.data() - raw.data()) + line.command.size());
  for (std::string_view w = NextWord(words); !w.empty(); w = NextWord(words)) {
    if (line.count < Line::kFields) line.fields[line.count] = w;
    ++line.count;
  }
  return line;
}

// The script as far as it is read, and the place in the file for messages.
class Parser {
 public:
  explicit Parser(std::string_view fileName) : fileName_(fileName) {}

  Script script;
  uint64_t tick = 0;              // where the timeline has got to
  bool timelineStarted = false;   // a command other than the state header has been read
  bool stateEnded = false;        // state-end has been read: nothing may follow
  bool sessionEnded = false;      // end has been read: nothing may follow
  std::optional<StateMark> mark;  // the state header as far as it is read

  void StartLine(int number) { lineNumber_ = number; }

  [[noreturn]] void Fail(const std::string& what) const {
    throw ScriptError(std::string(fileName_) + ":" + std::to_string(lineNumber_) + ": " + what);
  }

  KeyCode Key(std::string_view name) const {
    if (name.empty()) Fail("missing key name");
    auto k = FindKey(name);
    if (!k) Fail("unknown key " + Shown(name));
    return *k;
  }

  void Add(ScriptAction a) {
    if (script.actions.size() >= kMaxScriptActions)
      Fail("more than " + std::to_string(kMaxScriptActions) + " key edges and shots");
    script.actions.push_back(std::move(a));
  }

  void Edge(ScriptAction::Kind kind, KeyCode key, uint64_t at, int character = -1, bool repeat = false) {
    ScriptAction a;
    a.tick = at;
    a.kind = kind;
    a.key = key;
    a.character = character;
    a.repeat = repeat;
    Add(std::move(a));
  }

 private:
  std::string_view fileName_;
  int lineNumber_ = 0;
};

// ---- the commands, one function each ----

void Clock(Parser& p, const Line& line) {
  if (p.timelineStarted) p.Fail("clock must be the first command");
  auto c = line.count == 1 ? ParseClock(line.fields[0]) : std::nullopt;
  if (!c) p.Fail("clock wants HH:MM:SS.CC");
  p.script.clock = c;
}

// The menus' language is fixed before the machine starts: nothing but the
// clock may come before it.
void Language(Parser& p, const Line& line) {
  if (p.script.language) p.Fail("language given twice");
  if (p.tick != 0 || !p.script.actions.empty()) p.Fail("language must come before any wait, key or shot");
  p.script.language = line.count == 1 ? FindLanguage(line.fields[0]) : std::nullopt;
  if (!p.script.language) p.Fail("language wants fi or en");
}

void Wait(Parser& p, const Line& line) {
  auto n = line.count == 1 ? ParseCount(line.fields[0]) : std::nullopt;
  if (!n) p.Fail("wait wants a number of ticks");
  p.tick += *n;
}

void Press(Parser& p, const Line& line) {
  const KeyCode k = p.Key(line.fields[0]);
  if (line.count > 1) p.Fail("press takes one key");
  p.Edge(ScriptAction::KeyDown, k, p.tick);
  p.Edge(ScriptAction::KeyUp, k, p.tick + 1);
  p.tick += 1;
}

void Hold(Parser& p, const Line& line) {
  const KeyCode k = p.Key(line.fields[0]);
  auto n = ParseCount(line.fields[1]);
  if (!n || line.count > 2) p.Fail("hold wants a key and a number of ticks");
  p.Edge(ScriptAction::KeyDown, k, p.tick);
  p.Edge(ScriptAction::KeyUp, k, p.tick + *n);
  p.tick += *n;
}

// down, up and repeat: one edge with an optional character code.
void OneEdge(Parser& p, const Line& line, ScriptAction::Kind kind, bool repeat) {
  const KeyCode k = p.Key(line.fields[0]);
  int ch = -1;
  if (line.count > 1) {
    auto c = ParseCount(line.fields[1]);
    if (!c || *c > 255 || line.count > 2)
      p.Fail(std::string(line.command) + " wants a key and an optional character code 0..255");
    ch = static_cast<int>(*c);
  }
  p.Edge(kind, k, p.tick, ch, repeat);
}

void Down(Parser& p, const Line& line) { OneEdge(p, line, ScriptAction::KeyDown, false); }
void Up(Parser& p, const Line& line) { OneEdge(p, line, ScriptAction::KeyUp, false); }
void Repeat(Parser& p, const Line& line) { OneEdge(p, line, ScriptAction::KeyDown, true); }

void Type(Parser& p, const Line& line) {
  // The text runs to the end of the line, one blank after the command removed.
  std::string_view typed = line.text;
  if (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
  while (!typed.empty() && typed.back() == '\r') typed.remove_suffix(1);
  if (typed.empty()) p.Fail("type wants some text");
  for (char c : typed) {
    auto tk = KeyForCharacter(c);
    if (!tk) p.Fail("can't type " + Shown(std::string_view(&c, 1)) + " on a US layout");
    if (tk->shift) p.Edge(ScriptAction::KeyDown, keys::LShift, p.tick);
    p.Edge(ScriptAction::KeyDown, tk->key, p.tick);
    p.Edge(ScriptAction::KeyUp, tk->key, p.tick + 1);
    if (tk->shift) p.Edge(ScriptAction::KeyUp, keys::LShift, p.tick + 1);
    p.tick += 1;
  }
}

void Shot(Parser& p, const Line& line) {
  const std::string_view file = Trim(line.text);
  if (file.empty()) p.Fail("shot wants a file name");
  ScriptAction a;
  a.tick = p.tick;
  a.kind = ScriptAction::Shot;
  a.shot = static_cast<uint32_t>(p.script.shotFiles.size());
  p.Add(a);
  p.script.shotFiles.emplace_back(file);
}

// ---- a save state's header and end ----

bool IsHex(std::string_view s) {
  return s.size() == 16 &&
         std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void StateVersion(Parser& p, const Line& line) {
  if (p.timelineStarted) p.Fail("state-version belongs to the state's header, before clock and every event");
  if (p.mark) p.Fail("a second state-version");
  if (line.count != 1) p.Fail("state-version wants the program's version");
  p.mark = StateMark{};
  p.mark->version = std::string(line.fields[0].substr(0, 40));
}

void StateData(Parser& p, const Line& line) {
  if (p.timelineStarted || !p.mark || !p.mark->data.empty()) p.Fail("state-data belongs after state-version");
  if (line.count < 1 || !IsHex(line.fields[0])) p.Fail("state-data wants 16 hex digits and the files' names");
  p.mark->data = std::string(line.fields[0]);
  // The names after it: plain file names of the data directory, at most a few dozen.
  std::string_view rest = line.text.substr(0, line.text.find('#'));
  NextWord(rest);
  for (std::string_view name = NextWord(rest); !name.empty(); name = NextWord(rest)) {
    const bool plain =
        name.size() <= 64 && name != "." && name != ".." && std::all_of(name.begin(), name.end(), [](char c) {
          return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                 c == '-';
        });
    if (!plain || p.mark->dataFiles.size() >= 64) p.Fail("state-data names a file that is none of the game's");
    p.mark->dataFiles.emplace_back(name);
  }
}

void StateEnd(Parser& p, const Line& line) {
  if (!p.mark || p.mark->data.empty()) p.Fail("state-end without state-version and state-data");
  uint64_t tick = 0;
  const std::string_view t = line.fields[0];
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), tick);
  if (line.count < 2 || line.count > 3 || t.empty() || ec != std::errc{} || end != t.data() + t.size() ||
      !IsHex(line.fields[1]) || (line.count == 3 && !IsHex(line.fields[2])))
    p.Fail("state-end wants a tick and 16 hex digits, and may have 16 more");
  if (tick != p.tick)
    p.Fail("state-end " + std::to_string(tick) + " is not where the timeline ends (" + std::to_string(p.tick) + ")");
  p.mark->endTick = tick;
  std::from_chars(line.fields[1].data(), line.fields[1].data() + 16, p.mark->hash, 16);
  if (line.count == 3) {
    uint64_t machine = 0;
    std::from_chars(line.fields[2].data(), line.fields[2].data() + 16, machine, 16);
    p.mark->machine = machine;
  }
  p.stateEnded = true;
}

// ---- a recording's end ----

constexpr std::pair<Ending, std::string_view> kEndings[] = {
    {Ending::Window, "window"}, {Ending::Signal, "signal"}, {Ending::Stdout, "stdout"},
    {Ending::Quit, "quit"},     {Ending::Input, "input"},
};

void End(Parser& p, const Line& line) {
  if (p.mark) p.Fail("a save state ends with state-end, not end");
  uint64_t tick = 0;
  const std::string_view t = line.fields[0];
  auto [last, ec] = std::from_chars(t.data(), t.data() + t.size(), tick);
  const auto* how =
      std::find_if(std::begin(kEndings), std::end(kEndings), [&](const auto& e) { return e.second == line.fields[1]; });
  if (line.count < 2 || line.count > 3 || t.empty() || ec != std::errc{} || last != t.data() + t.size() ||
      how == std::end(kEndings) || (line.count == 3 && !IsHex(line.fields[2])))
    p.Fail("end wants a tick and window, signal, stdout, quit or input, and may have 16 hex digits");
  if (tick != p.tick)
    p.Fail("end " + std::to_string(tick) + " is not where the timeline ends (" + std::to_string(p.tick) + ")");
  p.script.end = ScriptEnd{tick, how->first, std::nullopt};
  if (line.count == 3) {
    uint64_t machine = 0;
    std::from_chars(line.fields[2].data(), line.fields[2].data() + 16, machine, 16);
    p.script.end->machine = machine;
  }
  p.sessionEnded = true;
}

struct Command {
  std::string_view name;
  void (*run)(Parser&, const Line&);
  bool header = false;  // a command of the state's header: the timeline hasn't started
};
constexpr Command kCommands[] = {
    {"clock", Clock},
    {"language", Language},
    {"wait", Wait},
    {"press", Press},
    {"hold", Hold},
    {"down", Down},
    {"up", Up},
    {"repeat", Repeat},
    {"type", Type},
    {"shot", Shot},
    {"end", End},
    {"state-version", StateVersion, true},
    {"state-data", StateData, true},
    {"state-end", StateEnd, true},
};

}  // namespace

std::string_view EndingName(Ending how) {
  for (const auto& [ending, name] : kEndings)
    if (ending == how) return name;
  return "";
}

std::optional<TimeOfDay> ParseClock(std::string_view s) {
  // HH:MM:SS.CC
  if (s.size() != 11 || s[2] != ':' || s[5] != ':' || s[8] != '.') return std::nullopt;
  int v[4];
  const size_t at[4] = {0, 3, 6, 9};
  for (int i = 0; i < 4; ++i) {
    // Two digits each: no sign.
    const char a = s[at[i]], b = s[at[i] + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
    v[i] = (a - '0') * 10 + (b - '0');
  }
  if (v[0] > 23 || v[1] > 59 || v[2] > 59 || v[3] > 99) return std::nullopt;
  return TimeOfDay{static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2]),
                   static_cast<uint8_t>(v[3])};
}

Script ParseScript(std::string_view text, std::string_view fileName) {
  Parser p(fileName);
  int lineNumber = 0;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  constexpr const char* kCutShort = "the save state is cut short: it has no state-end line";
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const Line line = Tokenize(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    p.StartLine(++lineNumber);
    if (line.command.empty()) continue;
    if (p.stateEnded) p.Fail("nothing may follow state-end");
    if (p.sessionEnded) p.Fail("nothing may follow end");
    try {
      const Command* command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                            [&](const Command& c) { return c.name == line.command; });
      if (command == std::end(kCommands)) p.Fail("unknown command " + Shown(line.command));
      command->run(p, line);
      if (!command->header) p.timelineStarted = true;
    } catch (const ScriptError&) {
      // A state's last line without its line end is one the file was cut in:
      // what is wrong with it is only that the rest is missing.
      if (end == std::string_view::npos && p.mark && !p.stateEnded) p.Fail(kCutShort);
      throw;
    }
  }
  if (p.mark && !p.stateEnded) {
    p.StartLine(lineNumber);
    p.Fail(kCutShort);
  }
  Script script = std::move(p.script);
  if (p.stateEnded) script.state = p.mark;
  script.endTick = p.tick;
  // Edges of overlapping holds may come out of order; keep the order of equal
  // ticks. (Most scripts are in order already, and a sort's buffer would be
  // another copy of every event.)
  auto earlier = [](const ScriptAction& a, const ScriptAction& b) { return a.tick < b.tick; };
  if (!std::is_sorted(script.actions.begin(), script.actions.end(), earlier))
    std::stable_sort(script.actions.begin(), script.actions.end(), earlier);
  return script;
}

namespace {

// What a file that is no regular file is, for the refusal.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

}  // namespace

std::string ReadScriptFile(const std::string& path, std::string* text, bool regularOnly) {
  auto unreadable = [](int error) { return std::string("can't read the file: ") + std::strerror(error); };
  const int fd = OpenFile(path, O_RDONLY | O_NOCTTY | (regularOnly ? O_NONBLOCK : 0));
  if (fd < 0) return unreadable(errno);
  if (struct stat st{}; regularOnly) {
    const bool stated = ::fstat(fd, &st) == 0;
    const int error = errno;
    if (!stated || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return stated ? std::string(KindOf(st.st_mode)) + ", not a regular file" : unreadable(error);
    }
  }
  // Read in pieces up to one byte past the limit, so that a file without an
  // end (a device, a pipe that never closes its end) is found out early.
  text->clear();
  char piece[65536];
  int error = 0;
  while (text->size() <= kMaxScriptBytes) {
    const ssize_t n = ::read(fd, piece, sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    text->append(piece, static_cast<size_t>(n));
  }
  ::close(fd);
  if (error != 0) return unreadable(error);
  if (text->size() > kMaxScriptBytes)
    return "larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB, too large for a script";
  return "";
}

Script LoadScript(const std::string& path, bool regularOnly) {
  std::string text;
  if (const std::string why = ReadScriptFile(path, &text, regularOnly); !why.empty())
    throw ScriptError(path + ":0: " + why);
  return ParseScript(text, path);
}

}  // namespace platform
