// cp437.h — code page 437 and Unicode.
//
// Usage: Cp437ToUnicode(132) == U'ä'; AppendUtf8(out, Cp437ToUnicode(c)) writes
// console text to stdout; UnicodeToCp437(U'Ä') == 142 for keyboards with other
// layouts (-1 when code page 437 has no such character).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

char32_t Cp437ToUnicode(uint8_t code);
int UnicodeToCp437(char32_t c);
void AppendUtf8(std::string& out, char32_t c);
std::string Cp437ToUtf8(std::string_view cp437);

}  // namespace host
