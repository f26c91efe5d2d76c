/*
 * Escapes text byte by byte, so one UTF-8 letter comes out as several \xNN groups; Shown shortens
 * and quotes what Escaped returns.
 */
#include "platform/escape.h"

namespace platform {

std::string Escaped(std::string_view text) {
  std::string out;
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    if (c < 0x20 || c > 0x7e || c == '\'' || c == '\\') {
      constexpr char kHex[] = "0123456789abcdef";
      out += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Shown(std::string_view text) {
  constexpr size_t kMostShown = 40;
  std::string out = "'";
  // The cut comes before the escaping, so the limit counts input bytes and no escape is split.
  out += Escaped(text.substr(0, kMostShown));
  if (text.size() > kMostShown) out += "...";
  out += '\'';
  return out;
}

}  // namespace platform
