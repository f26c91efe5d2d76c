// The key names players write in scripts and settings are all documented: the
// manual page and the input-script guide list every name the parser takes.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "host/keys.h"
#include "support/harness.h"

namespace {

// Whether `doc` names `key`, directly or inside one of the ranges the docs use
// (a..z, 0..9, Kp0..Kp9, F1..F12).
bool Names(const std::string& doc, const std::string& key) {
  static const std::regex letterOrDigit("[a-z0-9]"), keypadDigit("Kp[0-9]"), function("F([1-9]|1[0-2])");
  // A range as the manual writes it (a..z) or the guide does (`a`..`z`).
  auto range = [&](const char* first, const char* last) {
    return std::regex_search(doc, std::regex(std::string(first) + "`?\\.\\.`?" + last));
  };
  if (std::regex_match(key, letterOrDigit)) return key[0] <= '9' ? range("0", "9") : range("a", "z");
  if (std::regex_match(key, keypadDigit)) return range("Kp0", "Kp9");
  if (std::regex_match(key, function)) return range("F1", "F12");
  return std::regex_search(doc, std::regex("\\b" + key + "\\b"));
}

TEST(KeyNames, EveryNameIsInTheManualAndTheScriptGuide) {
  const std::string manual = support::ReadFile(support::SourceDir() / "dist/quorvane.6");
  const std::string guide = support::ReadFile(support::SourceDir() / "docs/input-scripts.md");
  int names = 0;
  for (unsigned code = 0; code <= 0xFFFF; ++code) {
    const std::string name(host::KeyName(static_cast<host::KeyCode>(code)));
    if (name.empty()) continue;
    ++names;
    EXPECT_TRUE(Names(manual, name)) << name << " is missing from dist/quorvane.6";
    EXPECT_TRUE(Names(guide, name)) << name << " is missing from docs/input-scripts.md";
  }
  EXPECT_GT(names, 90) << "the key table was not walked";
}

}  // namespace
