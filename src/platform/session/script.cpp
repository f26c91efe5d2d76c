#include "platform/session/script.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "platform/language.h"

namespace host {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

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

}  // namespace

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
  Script script;
  // A word quoted in a message: enough to recognise it, never a whole line of
  // a file that is no script.
  auto quoted = [](std::string_view word) {
    std::string q(1, '\'');
    q.append(word.substr(0, 40));
    if (word.size() > 40) q.append("...");
    q.push_back('\'');
    return q;
  };
  uint64_t tick = 0;
  int lineNumber = 0;
  bool sawCommand = false;
  auto fail = [&](const std::string& what) {
    throw ScriptError(std::string(fileName) + ":" + std::to_string(lineNumber) + ": " + what);
  };
  auto key = [&](std::string_view name) {
    if (name.empty()) fail("missing key name");
    auto k = FindKey(name);
    if (!k) fail("unknown key " + quoted(name));
    return *k;
  };
  auto add = [&](ScriptAction a) {
    if (script.actions.size() >= kMaxScriptActions)
      fail("more than " + std::to_string(kMaxScriptActions) + " key edges and shots");
    script.actions.push_back(std::move(a));
  };
  auto edge = [&](ScriptAction::Kind kind, KeyCode k, uint64_t at, int ch = -1) {
    ScriptAction a;
    a.tick = at;
    a.kind = kind;
    a.key = k;
    a.character = ch;
    add(std::move(a));
  };

  std::istringstream in{std::string(text)};
  std::string rawLine;
  while (std::getline(in, rawLine)) {
    ++lineNumber;
    std::string_view line = rawLine;
    if (size_t hash = line.find('#');
        hash != std::string_view::npos && line.substr(0, 4) != "type" && line.substr(0, 4) != "shot") {
      line = line.substr(0, hash);
    }
    std::string_view rest = Trim(line);
    if (rest.empty() || rest.front() == '#') continue;
    std::string_view command = NextWord(rest);
    bool first = !sawCommand;
    sawCommand = true;

    if (command == "clock") {
      if (!first) fail("clock must be the first command");
      auto c = ParseClock(rest);
      if (!c) fail("clock wants HH:MM:SS.CC");
      script.clock = c;
    } else if (command == "language") {
      // The menus' language is fixed before the machine starts: nothing but the
      // clock may come before it.
      if (script.language) fail("language given twice");
      if (tick != 0 || !script.actions.empty()) fail("language must come before any wait, key or shot");
      script.language = FindLanguage(rest);
      if (!script.language) fail("language wants fi or en");
    } else if (command == "wait") {
      auto n = ParseCount(rest);
      if (!n) fail("wait wants a number of ticks");
      tick += *n;
    } else if (command == "press") {
      KeyCode k = key(NextWord(rest));
      if (!rest.empty()) fail("press takes one key");
      edge(ScriptAction::KeyDown, k, tick);
      edge(ScriptAction::KeyUp, k, tick + 1);
      tick += 1;
    } else if (command == "hold") {
      KeyCode k = key(NextWord(rest));
      auto n = ParseCount(NextWord(rest));
      if (!n || !rest.empty()) fail("hold wants a key and a number of ticks");
      edge(ScriptAction::KeyDown, k, tick);
      edge(ScriptAction::KeyUp, k, tick + *n);
      tick += *n;
    } else if (command == "down" || command == "up") {
      KeyCode k = key(NextWord(rest));
      int ch = -1;
      if (!rest.empty()) {
        auto c = ParseCount(NextWord(rest));
        if (!c || *c > 255 || !rest.empty())
          fail(std::string(command) + " wants a key and an optional character code 0..255");
        ch = static_cast<int>(*c);
      }
      edge(command == "down" ? ScriptAction::KeyDown : ScriptAction::KeyUp, k, tick, ch);
    } else if (command == "type") {
      // The text runs to the end of the line, one blank after the command removed.
      std::string_view typed = std::string_view(rawLine);
      typed = typed.substr(typed.find("type") + 4);
      if (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
      while (!typed.empty() && typed.back() == '\r') typed.remove_suffix(1);
      if (typed.empty()) fail("type wants some text");
      for (char c : typed) {
        auto tk = KeyForCharacter(c);
        if (!tk) fail(std::string("can't type '") + c + "' on a US layout");
        if (tk->shift) edge(ScriptAction::KeyDown, keys::LShift, tick);
        edge(ScriptAction::KeyDown, tk->key, tick);
        edge(ScriptAction::KeyUp, tk->key, tick + 1);
        if (tk->shift) edge(ScriptAction::KeyUp, keys::LShift, tick + 1);
        tick += 1;
      }
    } else if (command == "shot") {
      std::string_view file = Trim(std::string_view(rawLine).substr(std::string_view(rawLine).find("shot") + 4));
      if (file.empty()) fail("shot wants a file name");
      ScriptAction a;
      a.tick = tick;
      a.kind = ScriptAction::Shot;
      a.file = std::string(file);
      add(std::move(a));
    } else {
      fail("unknown command " + quoted(command));
    }
  }
  script.endTick = tick;
  // Edges of overlapping holds may come out of order; keep the order of equal ticks.
  std::stable_sort(script.actions.begin(), script.actions.end(),
                   [](const ScriptAction& a, const ScriptAction& b) { return a.tick < b.tick; });
  return script;
}

Script LoadScript(const std::string& path) {
  auto fail = [&](int error) { throw ScriptError(path + ":0: can't read the file: " + std::strerror(error)); };
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) fail(errno);
  // Read in pieces up to one byte past the limit, so that a file without an
  // end (a device, a pipe that never closes its end) is found out early.
  std::string text;
  char piece[65536];
  size_t n;
  while (text.size() <= kMaxScriptBytes && (n = std::fread(piece, 1, sizeof piece, file)) > 0) text.append(piece, n);
  const int error = std::ferror(file) ? errno : 0;
  std::fclose(file);
  if (error != 0) fail(error);
  if (text.size() > kMaxScriptBytes)
    throw ScriptError(path + ":0: larger than " + std::to_string(kMaxScriptBytes >> 20) +
                      " MiB, too large for a script");
  return ParseScript(text, path);
}

}  // namespace host
