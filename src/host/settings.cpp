/*
 * Reads and writes the window settings as a text file of key = value lines. LoadSettings hands the
 * text to ParseSettings and uses the result only if no problem came back. SaveSettings writes the
 * text from FormatSettings to a temporary file first and then renames it over the old one. A
 * missing file gives the defaults without a warning.
 */
#include "host/settings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace host {
namespace {

std::string Trim(const std::string& s) {
  // Counting \r as blank lets files with CRLF line ends parse.
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Writes out only when the word is known, so a bad value leaves the setting as it was.
bool ParseBool(const std::string& v, bool& out) {
  if (v == "yes" || v == "true" || v == "1") return out = true, true;
  if (v == "no" || v == "false" || v == "0") return out = false, true;
  return false;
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

WindowSettings ParseSettings(const std::string& text, std::string* warning) {
  WindowSettings s;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  // Keeps the first problem only; parsing goes on, and good lines after it still reach the result.
  auto bad = [&](const std::string& what) {
    if (warning && warning->empty()) *warning = "line " + std::to_string(number) + ": " + what;
  };
  while (std::getline(in, line)) {
    ++number;
    // Cut before the split, so a value can't contain #: "scale = 3 # big" becomes "scale = 3".
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    line = Trim(line);
    if (line.empty()) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      bad("expected key = value");
      continue;
    }
    std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    if (key == "fullscreen") {
      if (!ParseBool(value, s.fullscreen)) bad("fullscreen wants yes or no");
    } else if (key == "integer-scale") {
      if (!ParseBool(value, s.integerScale)) bad("integer-scale wants yes or no");
    } else if (key == "scale") {
      char* end = nullptr;
      long n = std::strtol(value.c_str(), &end, 10);
      // auto comes first because the number checks would refuse it. 12x fails because end stops at
      // the x, and a number too large for long is clamped by strtol to a limit far outside 1..16.
      if (value == "auto") s.scale = 0;
      else if (value.empty() || *end != '\0' || n < 1 || n > 16) bad("scale wants auto or a number 1..16");
      else s.scale = static_cast<int>(n);
    } else if (key == "aspect") {
      if (value == "4:3" || value == "none") s.aspect = value;
      else bad("aspect wants 4:3 or none");
    } else if (key == "present") {
      if (value == "vsync" || value == "dos-rate") s.present = value;
      else bad("present wants vsync or dos-rate");
    } else {
      bad("unknown key '" + key + "'");
    }
  }
  return s;
}

std::string FormatSettings(const WindowSettings& s) {
  std::ostringstream out;
  // A scale of 0 is written as auto, which ParseSettings turns back into 0.
  out << "# Quorvane window settings; the command line overrides them.\n"
      << "fullscreen = " << (s.fullscreen ? "yes" : "no") << "\n"
      << "scale = " << (s.scale > 0 ? std::to_string(s.scale) : std::string("auto")) << "\n"
      << "aspect = " << s.aspect << "\n"
      << "integer-scale = " << (s.integerScale ? "yes" : "no") << "\n"
      << "present = " << s.present << "\n";
  return out.str();
}

WindowSettings LoadSettings(const std::string& path, std::string* warning) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return WindowSettings{};
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (!in || !(text << in.rdbuf())) {
    if (warning) *warning = "can't read the file";
    return WindowSettings{};
  }
  // Collected here even when the caller passes no warning, since it also decides whether the
  // settings are used.
  std::string problem;
  WindowSettings s = ParseSettings(text.str(), &problem);
  if (!problem.empty()) {
    if (warning) *warning = problem;
    return WindowSettings{};  // a corrupt file is ignored as a whole
  }
  return s;
}

bool SaveSettings(const std::string& path, const WindowSettings& settings) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(path);
  fs::create_directories(target.parent_path(), ec);
  fs::path temporary = target;
  // Beside the target, so that the rename stays within one directory and readers don't see a
  // half-written file; the process id keeps two running copies apart.
  temporary += ".tmp." + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << FormatSettings(settings);
    // Brings out write errors still hidden in the buffer before the check; a failed open shows up
    // there too.
    out.flush();
    if (!out) {
      fs::remove(temporary, ec);
      return false;
    }
  }
  fs::rename(temporary, target, ec);
  if (ec) fs::remove(temporary, ec);
  return !ec;
}

}  // namespace host
