#include "platform/live/settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <variant>

#include "platform/files.h"
#include "platform/language.h"
#include "platform/replace_file.h"

namespace platform {
using namespace ::host;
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

// The pattern rows: lines whose key is a name from a list, not a fixed word.
// Each gives nothing when the key is not its own, else the line's warning
// ("" when the line applied).
std::optional<std::string> PadLine(WindowSettings& s, std::string_view key, std::string_view value) {
  if (!Lower(key).starts_with("pad-")) return std::nullopt;
  const std::optional<PadInput> input = FindPadInput(key.substr(4));
  if (!input) return "unknown controller input " + Shown(key);
  const std::optional<PadAction> action = ParsePadAction(value);
  if (!action) return std::string(key) + " wants a key name, pause or none, not " + Shown(value);
  s.pad[static_cast<int>(*input)] = *action;
  return "";
}

std::optional<std::string> KeyLine(WindowSettings& s, std::string_view key, std::string_view value) {
  const std::optional<KeyCode> physical = FindKey(key);
  if (!physical) return std::nullopt;
  const std::optional<KeyCode> target = FindKey(value);
  if (!target) return std::string(key) + " wants a key name, not " + Shown(value);
  s.keys.Set(*physical, *target);
  return "";
}

using PatternRow = std::optional<std::string> (*)(WindowSettings& s, std::string_view key, std::string_view value);
constexpr PatternRow kPatternRows[] = {PadLine, KeyLine};

// One key = value line applied to `s`: "" or what is wrong with it.
std::string ApplyLine(WindowSettings& s, std::string_view key, std::string_view value) {
  if (const SettingRow* row = FindSettingRow(key)) {
    const std::optional<std::string> v = SettingValue(*row, value);
    if (!v) return std::string(row->key) + " wants " + SettingWants(*row) + ", not " + Shown(value);
    SetSetting(s, *row, *v);
    return "";
  }
  for (PatternRow pattern : kPatternRows)
    if (std::optional<std::string> problem = pattern(s, key, value)) return *problem;
  return "unknown key " + Shown(key);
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
// a runaway file must not hang the start or eat the memory. `error` is the
// errno of an Unreadable.
ReadResult ReadBounded(const std::string& path, std::string& text, int* error = nullptr) {
  text.clear();
  int failed = 0;
  const int fd = OpenFile(path, O_RDONLY | O_NONBLOCK);
  if (fd < 0) {
    if (error) *error = errno;
    return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Unreadable;
  }
  struct stat st {};
  ReadResult result = ReadResult::Ok;
  if (::fstat(fd, &st) != 0) failed = errno, result = ReadResult::Unreadable;
  if (result == ReadResult::Ok && S_ISDIR(st.st_mode)) failed = EISDIR, result = ReadResult::Unreadable;
  char buffer[4096];
  while (result == ReadResult::Ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) failed = errno, result = ReadResult::Unreadable;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > kMaxSettingsBytes) result = ReadResult::TooLarge;
  }
  ::close(fd);
  if (result != ReadResult::Ok) text.clear();
  if (error) *error = failed;
  return result;
}

std::string Errno(int error) { return std::strerror(error); }

// Writes `text` to a new file beside `file` with `st`'s mode and owner (a new
// file's mode when `st` is null), flushed to the disk, then renames it over
// `file` and flushes the folder: after a crash the file is the old one or the
// new one, never a part. "" or what went wrong.
std::string ReplaceFile(const std::string& file, std::string_view text, const struct stat* st) {
  Replacement r;
  std::string problem;
  if (CreateReplacement(file, st, r, &problem) != 0) return problem;
  const std::string temporary = r.temporary;
  auto fail = [&](const std::string& what) {
    if (problem.empty()) problem = what + ": " + Errno(errno);
  };
  for (size_t done = 0; problem.empty() && done < text.size();) {
    const ssize_t n = ::write(r.fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("can't write " + temporary);
    if (n > 0) done += static_cast<size_t>(n);
  }
  if (problem.empty() && SyncFile(r.fd) != 0) fail("can't write " + temporary);
  if (::close(r.fd) != 0) fail("can't write " + temporary);
  r.fd = -1;
  if (problem.empty())
    if (const int error = CommitReplacement(r); error != 0) errno = error, fail("can't replace " + file);
  if (!problem.empty()) DiscardReplacement(r);
  return problem;
}

}  // namespace

WindowSettings ParseSettings(std::string_view text, std::vector<std::string>* warnings) {
  WindowSettings s;
  int number = 0;
  size_t bad = 0;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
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
    if (const std::string problem = ApplyLine(s, line.key, line.value); !problem.empty()) warn(problem);
  }
  if (warnings && bad > kMaxWarnings) warnings->push_back(std::to_string(bad - kMaxWarnings) + " more bad lines");
  return s;
}

std::string ReadSettingsFile(const std::string& path, std::vector<std::string>* warnings) {
  std::string text;
  switch (ReadBounded(path, text)) {
    case ReadResult::Ok:
    case ReadResult::Missing: return text;
    case ReadResult::TooLarge:
      if (warnings) warnings->push_back("larger than " + std::to_string(kMaxSettingsBytes / 1024) + " KiB");
      return {};
    case ReadResult::Unreadable: break;
  }
  if (warnings) warnings->push_back("can't read the file");
  return {};
}

WindowSettings LoadSettings(const std::string& path, std::vector<std::string>* warnings) {
  return ParseSettings(ReadSettingsFile(path, warnings), warnings);
}

WindowSettings ResolveSettings(const WindowOptions& commandLine, std::string_view fileText,
                               std::vector<std::string>* warnings) {
  WindowSettings s = ParseSettings(fileText, warnings);
  // The command line checked its values against the rows already.
  for (const auto& [key, value] : commandLine.given) ApplyLine(s, key, value);
  return s;
}

std::string SettingsJson(const WindowSettings& s) {
  std::string out = "{";
  for (const SettingRow& row : SettingRows()) {
    if (out.size() > 1) out += ", ";
    const std::string value = GetSetting(s, row);
    out.append("\"").append(row.key).append("\": ");
    if (std::holds_alternative<bool WindowSettings::*>(row.field))
      out += value == "yes" ? "true" : "false";
    else
      out.append("\"").append(value).append("\"");  // the rows' values need no escapes
  }
  return out + "}";
}

std::string WithSetting(std::string_view text, std::string_view key, std::string_view value) {
  const std::string wanted = Lower(key);
  // The setting's own line is the last one that names it, the one that applies.
  size_t found = std::string_view::npos;
  Line foundLine;
  for (size_t start = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const Line line = SplitLine(text.substr(start, end - start));
    if (line.hasEquals && Lower(line.key) == wanted) found = start, foundLine = line;
    start = end + 1;
  }
  std::string out;
  if (found == std::string_view::npos) {
    // A file written with DOS line ends gets its new line the same way.
    const std::string_view end = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    const std::string_view bom = text.starts_with(kByteOrderMark) ? kByteOrderMark : "";
    out = text.size() == bom.size() ? std::string(bom) + "# Quorvane settings; the command line overrides them.\n"
                                    : std::string(text);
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

namespace {

// "" when `key = value` went into the file, else why it didn't. The file is
// replaced only when it was read whole and the player left it writable.
std::string SaveProblem(const std::string& path, std::string_view key, std::string_view value) {
  const std::string file = FinalTarget(path);
  if (file.empty()) return "can't follow the link " + path + ": " + Errno(errno);
  std::string text;
  int error = 0;
  switch (ReadBounded(file, text, &error)) {
    case ReadResult::Ok:
    case ReadResult::Missing: break;
    case ReadResult::TooLarge: return file + " is larger than " + std::to_string(kMaxSettingsBytes / 1024) + " KiB";
    case ReadResult::Unreadable: return "can't read " + file + ": " + Errno(error);
  }
  struct stat st {};
  const bool exists = StatPath(file, &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return file + " is not a regular file";
  if (exists)
    if (const int refusal = WriteRefusal(file, st)) return "can't write " + file + ": " + Errno(refusal);
  if (!exists && file == path) {
    // The first save makes the settings folder; a link's target folder is the player's to make.
    std::error_code ignored;  // a folder that can't be made fails the write below, with its reason
    std::filesystem::create_directories(PathOf(file).parent_path(), ignored);
  }
  return ReplaceFile(file, WithSetting(text, key, value), exists ? &st : nullptr);
}

}  // namespace

SaveResult SaveSetting(const std::string& path, std::string_view key, std::string_view value) {
  SaveResult result;
  result.reason = SaveProblem(path, key, value);
  result.saved = result.reason.empty();
  if (!result.saved)
    result.message = result.reason + "; " + std::string(key) + " = " + std::string(value) + " kept for this run only";
  return result;
}

LiveSettings TypedSettings(const WindowSettings& s) {
  return {.fullscreen = s.fullscreen,
          .scale = s.scale,
          .layout = {s.aspect == AspectValue(Aspect::Square) ? Aspect::Square : Aspect::FourThree, s.integerScale},
          .vsync = s.present != "dos-rate",
          .pauseOnFocusLoss = s.pauseOnFocusLoss,
          .menuHint = s.menuHint,
          .splits = s.splits,
          .language = FindLanguage(s.language).value_or(0),
          .keys = s.keys,
          .pad = s.pad};
}

std::string_view SettingKey(SettingField field) {
  for (const SettingRow& row : SettingRows())
    if (row.field == field) return row.key;
  return {};
}

std::string_view YesNo(bool on) { return on ? "yes" : "no"; }

std::string_view AspectValue(Aspect aspect) { return aspect == Aspect::Square ? "none" : "4:3"; }

}  // namespace platform
