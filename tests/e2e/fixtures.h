// fixtures.h — a small data set for the end-to-end runs, script pieces for the
// flows through the menus, and pixel checks on the shots.
//
// Usage: support::RunQuorvane(script, Fixtures(), dir). Every picture is one
// flat colour with its own palette, and the font's glyphs are solid 8x16
// blocks, so a menu item shows as a rectangle whose rows carry the item's
// gradient. The runs thus depend on neither the art nor the font of the
// generated data set.
#pragma once

#include <array>
#include <cstdint>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "host/romfont.h"
#include "support/harness.h"

namespace fixtures {

inline constexpr uint8_t kTitleColour = 2;    // alku2.pcx
inline constexpr uint8_t kMenuColour = 1;     // menu.pcx
inline constexpr uint8_t kOptionsColour = 5;  // zazid2.pcx (not a deadly colour in play)
inline constexpr uint8_t kEndColour = 6;      // loppu.pcx

// A 320x200 PCX of one colour: the 128-byte header, runs of at most 63, the
// marker byte and a palette of 8-bit components that differs per seed.
inline std::string FlatPcx(uint8_t colour, int seed) {
  std::string file(128, '\0');
  file[0] = 10, file[1] = 5, file[2] = 1, file[3] = 8;
  file[8] = static_cast<char>(319 & 0xFF), file[9] = 319 >> 8;
  file[10] = static_cast<char>(199), file[65] = 1, file[66] = static_cast<char>(320 & 0xFF), file[67] = 320 >> 8;
  for (int left = 64000; left > 0; left -= 63) {
    file += static_cast<char>(0xC0 | (left < 63 ? left : 63));
    file += static_cast<char>(colour);
  }
  file += '\x0C';
  for (int i = 0; i < 256; ++i) {
    file += static_cast<char>((i * 3 + seed * 40) & 0xFF);
    file += static_cast<char>((i * 5 + seed * 70) & 0xFF);
    file += static_cast<char>((i * 11 + seed * 90) & 0xFF);
  }
  return file;
}

inline support::RunOptions Fixtures(const std::string& ini = "1 0 0 0\r\n") {
  // Retrace sync on by default: one frame per refresh keeps a game's length
  // in ticks predictable for the scripts.
  support::RunOptions options;
  // A data set of one language, as a player's own is: an English run reads
  // these pictures too.
  options.remove = {"alku2.en.pcx", "menu.en.pcx", "loppu.en.pcx"};
  options.replace["QUORVA.INI"] = ini;
  options.replace["alku2.pcx"] = FlatPcx(kTitleColour, 1);
  options.replace["menu.pcx"] = FlatPcx(kMenuColour, 2);
  options.replace["zazid2.pcx"] = FlatPcx(kOptionsColour, 3);
  options.replace["loppu.pcx"] = FlatPcx(kEndColour, 4);
  options.replace["bold.fnt"] = std::string(4096, '\xFF');
  return options;
}

// ---- Script pieces ----------------------------------------------------------

// The title picture until a key, then the fades into the main menu.
inline const std::string kPastTitle = "wait 5\npress Space\nwait 200\n";
// From the key that starts a game: the level intro left with Enter held, a few
// frames, Esc held at a frame end, the crash effect and fade, the end picture,
// the results text, back to the menu.
inline const std::string kPlayToMenu =
    "wait 60\nhold Enter 2\nwait 10\nhold Esc 3\nwait 400\npress Space\nwait 20\npress Space\nwait 60\n";
inline const std::string kQuit = "press Down\npress Down\npress Down\npress Down\npress Enter\nwait 200\n";

inline std::string Repeat(const std::string& line, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += line;
  return out;
}

// Every "You made to level: N" of a run's output, in order.
inline std::vector<int> LevelsReported(const std::string& out) {
  std::vector<int> levels;
  static const std::regex line("You made to level: (\\d+)\n");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
    levels.push_back(std::stoi((*it)[1]));
  return levels;
}

// ---- Pixel checks -----------------------------------------------------------

using Gradient = std::array<uint8_t, 16>;  // colour of each glyph row, top first

// The gradients the menus use, worked out by hand from the rule "first +
// i * (last - first) / 16, rounded half to even".
inline constexpr Gradient kItem = {187, 187, 188, 188, 188, 188, 188, 189, 189, 189, 190, 190, 190, 190, 190, 191};
inline constexpr Gradient kItemAfterUnavailable = {188, 188, 188, 189, 189, 189, 189, 189,
                                                   190, 190, 190, 190, 190, 190, 191, 191};
inline constexpr Gradient kItemCursor = {247, 247, 246, 246, 246, 245, 245, 244,
                                         244, 244, 243, 243, 242, 242, 242, 241};
inline constexpr Gradient kItemUnavailable = {196, 196, 196, 195, 195, 195, 194, 194,
                                              194, 194, 194, 193, 193, 193, 192, 192};
inline constexpr Gradient kOptionLabel = {40, 39, 39, 38, 38, 37, 37, 36, 36, 35, 34, 34, 33, 33, 32, 32};
inline constexpr Gradient kOptionHint = {50, 49, 49, 48, 48, 47, 46, 46, 45, 44, 44, 43, 42, 42, 41, 41};
inline constexpr Gradient kIntroLabel = {50, 49, 48, 47, 46, 44, 43, 42, 41, 40, 39, 38, 36, 35, 34, 33};
inline constexpr Gradient kCodeLabel = {153, 153, 154, 154, 154, 155, 155, 156, 156, 156, 157, 157, 158, 158, 158, 159};
inline Gradient Flat(uint8_t colour) {
  Gradient g;
  g.fill(colour);
  return g;
}

inline std::string Where(int x, int y, int got, int want) {
  std::string text = "at (";
  text += std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(got);
  text += ", expected " + std::to_string(want);
  return text;
}

inline std::string Label(std::string_view what, std::string_view which) {
  std::string text(what);
  text += " \"";
  text += which;
  text += "\" ";
  return text;
}

// The lengths of the main menu's items in characters, top to bottom.
using ItemLengths = std::array<int, 5>;
inline constexpr ItemLengths kFinnishItems = {11, 16, 8, 6, 11};  // "Säädöt" is six characters

// Main-menu item k (1..5) drawn with the solid fixture font: a block of
// 8 x length columns (one more when bold) from x 40, rows 84 + 16 (k - 1) on,
// each row in its gradient colour, the menu picture on both sides.
// Returns "" when the shot shows exactly that, else the first difference.
inline std::string CheckItem(const support::IndexedImage& shot, int k, bool bold, const Gradient& colours,
                             const ItemLengths& lengths = kFinnishItems) {
  const int top = 84 + 16 * (k - 1);
  const int right = 40 + 8 * lengths[k - 1] + (bold ? 1 : 0);  // first column after the block
  for (int r = 0; r < 16; ++r) {
    for (int x = 38; x <= right + 1; ++x) {
      const int want = x >= 40 && x < right ? colours[r] : kMenuColour;
      if (shot.At(x, top + r) != want)
        return Label("item", std::to_string(k)) + Where(x, top + r, shot.At(x, top + r), want);
    }
  }
  return "";
}

// Text in a ROM font (kind 1: 8x8, rows in gradient entries 0, 2, ..., 14;
// kind 2: 8x16) at (x, y) over a plain `background`: every pixel of the cells,
// plus the column a bold glyph reaches, is ink in its row's colour exactly
// where the glyph (or, bold, the glyph one column to the left) has a bit.
// Only glyph rows below `rows` are checked (the code box border cuts the rest).
inline std::string CheckRomText(const support::IndexedImage& shot, int x, int y, std::string_view text, int kind,
                                bool bold, const Gradient& colours, uint8_t background, int rows = 16) {
  const int height = kind == 1 ? 8 : 16;
  const int width = 8 * static_cast<int>(text.size());
  auto bit = [&](int column, int row) {
    if (column < 0 || column >= width) return false;
    const auto code = static_cast<uint8_t>(text[column / 8]);
    const uint8_t byte = kind == 1 ? host::kRomFont8x8[code * 8 + row] : host::kRomFont8x16[code * 16 + row];
    return (byte & (0x80 >> (column % 8))) != 0;
  };
  for (int r = 0; r < height && r < rows; ++r) {
    for (int c = 0; c <= width; ++c) {
      const bool ink = bit(c, r) || (bold && bit(c - 1, r));
      const int want = ink ? colours[kind == 1 ? 2 * r : r] : background;
      if (shot.At(x + c, y + r) != want) return Label("text", text) + Where(x + c, y + r, shot.At(x + c, y + r), want);
    }
  }
  return "";
}

}  // namespace fixtures
