#include "platform/live/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/language.h"

namespace host {
namespace {

// A file of garbage should not flood stderr: the first few bad lines are
// named, the rest counted.
constexpr size_t kMaxWarnings = 10;

std::string_view Trim(std::string_view s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string_view::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool ParseBool(std::string_view v, bool& out) {
  const std::string l = Lower(v);
  if (l == "yes" || l == "true" || l == "1") return out = true, true;
  if (l == "no" || l == "false" || l == "0") return out = false, true;
  return false;
}

// One line split into its parts, so that a rewrite can keep all but the value.
struct Line {
  std::string_view key, value;
  size_t valueBegin = 0, valueEnd = 0;  // where the value is in the line
  bool hasEquals = false;
};

Line SplitLine(std::string_view line) {
  Line l;
  const std::string_view content = line.substr(0, line.find('#'));
  const size_t eq = content.find('=');
  if (eq == std::string_view::npos) {
    l.key = Trim(content);
    return l;
  }
  l.hasEquals = true;
  l.key = Trim(content.substr(0, eq));
  l.value = Trim(content.substr(eq + 1));
  l.valueBegin = l.value.empty() ? eq + 1 : static_cast<size_t>(l.value.data() - line.data());
  l.valueEnd = l.valueBegin + l.value.size();
  return l;
}

enum class ReadResult { Ok, Missing, TooLarge, Unreadable };

// Reads at most kMaxSettingsBytes: a settings path that leads to a device or
// a runaway file must not hang the start or eat the memory.
ReadResult ReadBounded(const std::string& path, std::string& text) {
  text.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Unreadable;
  struct stat st {};
  ReadResult result = ReadResult::Ok;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) result = ReadResult::Unreadable;
  char buffer[4096];
  while (result == ReadResult::Ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = errno == EAGAIN ? ReadResult::Ok : ReadResult::Unreadable;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > kMaxSettingsBytes) result = ReadResult::TooLarge;
  }
  ::close(fd);
  if (result != ReadResult::Ok) text.clear();
  return result;
}

}  // namespace

std::string SettingsPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  if (xdg && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home && *home ? home : ".") / ".config";
  }
  return (base / "quorvane" / "quorvane.conf").string();
}

WindowSettings ParseSettings(std::string_view text, std::vector<std::string>* warnings) {
  WindowSettings s;
  int number = 0;
  size_t bad = 0;
  auto warn = [&](const std::string& what) {
    if (warnings && ++bad <= kMaxWarnings) warnings->push_back("line " + std::to_string(number) + ": " + what);
  };
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view raw = text.substr(start, end - start);
    start = end + 1;
    ++number;
    const Line line = SplitLine(raw);
    if (!line.hasEquals) {
      if (!line.key.empty()) warn("expected key = value");
      continue;
    }
    const std::string key = Lower(line.key);
    const std::string_view value = line.value;
    if (key == "fullscreen") {
      if (!ParseBool(value, s.fullscreen)) warn("fullscreen wants yes or no");
    } else if (key == "integer-scale") {
      if (!ParseBool(value, s.integerScale)) warn("integer-scale wants yes or no");
    } else if (key == "pause-on-focus-loss") {
      if (!ParseBool(value, s.pauseOnFocusLoss)) warn("pause-on-focus-loss wants yes or no");
    } else if (key == "scale") {
      const std::string v(value);
      char* stop = nullptr;
      const long n = std::strtol(v.c_str(), &stop, 10);
      if (Lower(v) == "auto")
        s.scale = 0;
      else if (v.empty() || stop != v.c_str() + v.size() || n < 1 || n > 16)
        warn("scale wants auto or a number 1..16");
      else
        s.scale = static_cast<int>(n);
    } else if (key == "aspect") {
      if (value == "4:3" || value == "none")
        s.aspect = value;
      else
        warn("aspect wants 4:3 or none");
    } else if (key == "present") {
      if (value == "vsync" || value == "dos-rate")
        s.present = value;
      else
        warn("present wants vsync or dos-rate");
    } else if (key == "language") {
      if (const std::optional<uint8_t> language = FindLanguage(Lower(value)))
        s.language = *language;
      else
        warn("language wants fi or en");
    } else if (key.starts_with("pad-")) {
      const std::optional<PadInput> input = FindPadInput(std::string_view(key).substr(4));
      const std::optional<PadAction> action = ParsePadAction(value);
      if (!input)
        warn("unknown controller input '" + std::string(line.key) + "'");
      else if (!action)
        warn(std::string(line.key) + " wants a key name, pause or none");
      else
        s.pad[static_cast<int>(*input)] = *action;
    } else if (const std::optional<KeyCode> physical = FindKey(line.key)) {
      if (const std::optional<KeyCode> target = FindKey(value))
        s.keys.Set(*physical, *target);
      else
        warn(std::string(line.key) + " wants a key name");
    } else {
      warn("unknown key '" + std::string(line.key) + "'");
    }
  }
  if (warnings && bad > kMaxWarnings) warnings->push_back(std::to_string(bad - kMaxWarnings) + " more bad lines");
  return s;
}

WindowSettings LoadSettings(const std::string& path, std::vector<std::string>* warnings) {
  std::string text;
  switch (ReadBounded(path, text)) {
    case ReadResult::Ok: return ParseSettings(text, warnings);
    case ReadResult::Missing: return WindowSettings{};
    case ReadResult::TooLarge:
      if (warnings) warnings->push_back("larger than " + std::to_string(kMaxSettingsBytes / 1024) + " KiB");
      return WindowSettings{};
    case ReadResult::Unreadable: break;
  }
  if (warnings) warnings->push_back("can't read the file");
  return WindowSettings{};
}

std::string WithSetting(std::string_view text, std::string_view key, std::string_view value) {
  const std::string wanted = Lower(key);
  // The setting's own line is the last one that names it, the one that applies.
  size_t found = std::string_view::npos;
  Line foundLine;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const Line line = SplitLine(text.substr(start, end - start));
    if (line.hasEquals && Lower(line.key) == wanted) found = start, foundLine = line;
    start = end + 1;
  }
  std::string out;
  if (found == std::string_view::npos) {
    // A file written with DOS line ends gets its new line the same way.
    const std::string_view end = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    out = text.empty() ? "# Quorvane settings; the command line overrides them.\n" : std::string(text);
    if (out.back() != '\n') out.append(end);
    out.append(key).append(" = ").append(value).append(end);
    return out;
  }
  out.append(text.substr(0, found + foundLine.valueBegin));
  if (foundLine.value.empty()) out += ' ';
  out.append(value);
  out.append(text.substr(found + foundLine.valueEnd));
  return out;
}

bool SaveSetting(const std::string& path, std::string_view key, std::string_view value) {
  namespace fs = std::filesystem;
  std::string text;
  // A file that can't be read as settings is not the player's writing: it is
  // replaced by the one setting.
  if (ReadBounded(path, text) != ReadResult::Ok) text.clear();
  const std::string updated = WithSetting(text, key, value);

  std::error_code ec;
  const fs::path target(path);
  fs::create_directories(target.parent_path(), ec);
  fs::path temporary = target;
  temporary += ".tmp." + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << updated;
    out.flush();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code renamed;
  fs::rename(temporary, target, renamed);
  if (renamed) {
    std::error_code ignored;  // the rename's failure is the answer, whatever the clean-up says
    fs::remove(temporary, ignored);
    return false;
  }
  return true;
}

}  // namespace host
