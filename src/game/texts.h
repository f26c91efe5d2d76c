// texts.h — every text the game draws in graphics mode, in each menu language.
//
// Usage: gfx::OutText(MenuText(Text::ItemQuit), 4, page). The language is the
// one the run was started with (host::MenuLanguage: 0 Finnish, the original, 1
// English). kMenuTexts holds one row per text and one column per language, with
// the room each text has where it is drawn; a further language is one more
// column. The text-mode lines are not here: they were English from the start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace game {

enum class Text : uint8_t {
  // The main menu's items, top to bottom.
  ItemRetry,
  ItemNewGame,
  ItemCode,
  ItemOptions,
  ItemQuit,
  // The options screen: the row labels, the values, the key hint below.
  LabelDifficulty,
  LabelCollect,
  LabelRetrace,
  LabelBack,
  ValueEasy,  // StartLength 10, 40, 70
  ValueMedium,
  ValueHard,
  ValueOn,  // collect mode and retrace sync
  ValueOff,
  OptionsHint,
  // The code box's label, the level intro's two labels.
  CodePrompt,
  IntroLevel,
  IntroCode,
  kCount
};

inline constexpr size_t kLanguageCount = 2;  // 0 Finnish, 1 English

struct TextRow {
  std::string_view text[kLanguageCount];  // code page 437
  uint16_t room;                          // pixels from the text's left edge to what it must not reach
  bool bold;                              // drawn bold at times: one column more
};

extern const TextRow kMenuTexts[static_cast<size_t>(Text::kCount)];

// The text in the run's language (Finnish when the language is unknown).
std::string_view MenuText(Text id);

}  // namespace game
