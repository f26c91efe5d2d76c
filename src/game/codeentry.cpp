// The level-code box of the main menu and the conversion of what was typed.
#include "game/codeentry.h"

#include <string>

#include "game/levels.h"
#include "game/state.h"
#include "game/texts.h"
#include "gfx/draw.h"
#include "gfx/text.h"
#include "gfx/textinput.h"
#include "host/host.h"

namespace game {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<int16_t> ParseCode(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';

  // The value is formed in 32 bits: decimal must fit the signed range, hex any
  // 32-bit pattern ("$FFFFFFFF" is -1).
  int64_t value = 0;
  const bool hex = at < text.size() && text[at] == '$';
  if (hex) ++at;
  const size_t digitsStart = at;
  for (; at < text.size(); ++at) {
    const int digit = hex ? HexDigit(text[at]) : (text[at] >= '0' && text[at] <= '9' ? text[at] - '0' : -1);
    if (digit < 0) return std::nullopt;  // the whole text must be a number
    value = value * (hex ? 16 : 10) + digit;
    if (value > (hex ? 0xFFFFFFFFLL : 0x80000000LL)) return std::nullopt;
  }
  if (at == digitsStart) return std::nullopt;  // a sign or "$" without digits, or nothing

  if (hex) {
    value = static_cast<int32_t>(static_cast<uint32_t>(value));
  } else if (!negative && value > 0x7FFFFFFFLL) {
    return std::nullopt;
  }
  if (negative) value = -value;
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF));
}

void CodeEntry() {
  Showing = Screen::CodeEntry;
  // Drawn straight over the menu as last shown.
  gfx::SetTextPos(48, 65);
  gfx::SetTextGradient(153, 159);
  gfx::FillBox(43, 63, 273, 80, 7, gfx::VgaScreen);
  gfx::DrawRect(43, 63, 273, 80, 74, gfx::VgaScreen);
  gfx::DrawRect(44, 64, 272, 79, 63, gfx::VgaScreen);
  gfx::OutText(MenuText(Text::CodePrompt), 2, gfx::VgaScreen);
  gfx::SetTextPos(180, 65);
  gfx::SetTextColor(78);
  const std::string typed = gfx::ReadTextLine(2, gfx::VgaScreen, 4);

  const std::optional<int16_t> parsed = ParseCode(typed);
  if (!parsed) {
    // Reported and then treated like a wrong code; play switches back to mode 19.
    gfx::SetVideoMode(3);
    host::TextWrite("Error during password read");
    host::TextNewLine();
  }
  const int16_t value = parsed.value_or(0);
  gfx::ClearPage(gfx::VgaScreen, 0);

  for (uint8_t level = 1; level <= 9; ++level) {
    if (value == LevelCodes[level - 1]) LevelNumber = level;
  }
}

}  // namespace game
