// window_options.h — the settings the command line gave, to go over the settings file's.
//
// Usage: the command line adds each setting it was given, by the settings
// file's key and in the file's spelling of its value ("scale", "2"; values it
// checked against the setting's row); ResolveSettings (settings.h) applies them
// in order over the file's, so a later one wins. No field here needs SDL.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct WindowOptions {
  std::vector<std::pair<std::string, std::string>> given;
  void Set(std::string key, std::string value) { given.emplace_back(std::move(key), std::move(value)); }
  // The value given last for `key` (the one that wins), or null.
  const std::string* Find(std::string_view key) const {
    for (auto it = given.rbegin(); it != given.rend(); ++it)
      if (it->first == key) return &it->second;
    return nullptr;
  }
};
