// codeentry.h — the level-code box over the main menu.
//
// Usage: CodeEntry() draws the box on VgaScreen, reads up to four characters and
// may set LevelNumber; a game follows in every case.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace game {

void CodeEntry();
// The code box's conversion: blanks, sign, decimal or "$" hex, the whole text;
// the low 16 bits of the 32-bit value, or nothing on a conversion failure.
std::optional<int16_t> ParseCode(std::string_view text);

}  // namespace game
