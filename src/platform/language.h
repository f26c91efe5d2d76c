// language.h — the names of the menu languages, as the settings, the command
// line and the input scripts spell them.
//
// Usage: FindLanguage("en") gives 1, LanguageName(1) gives "en". The numbers are
// those of host::MenuLanguage: 0 Finnish (the original, the default), 1 English.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

inline constexpr std::string_view kLanguageNames[] = {"fi", "en"};

inline std::optional<uint8_t> FindLanguage(std::string_view name) {
  for (uint8_t i = 0; i < std::size(kLanguageNames); ++i)
    if (kLanguageNames[i] == name) return i;
  return std::nullopt;
}

inline std::string_view LanguageName(uint8_t language) {
  return language < std::size(kLanguageNames) ? kLanguageNames[language] : kLanguageNames[0];
}

}  // namespace platform
