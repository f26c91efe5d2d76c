// Fuzz target: any bytes as an input script.
//
// ParseScript must either refuse the text with a ScriptError naming the file
// and a line ("fuzz.txt:N: ...", never more than a short quote of the text) or
// give a script the host can play: actions in tick order, none past the
// timeline's end, no more than the bound, key edges with a key that has a
// script name and a character of 0..255 or none, repeats only of key-downs,
// shots with a file name, a start clock of a real time of day, and a
// language the menus have.
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "machine.h"
#include "platform/language.h"
#include "platform/session/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::Script script;
  try {
    script = platform::ParseScript(text, "fuzz.txt");
  } catch (const platform::ScriptError& e) {
    const std::string_view what = e.what();
    fuzz::Check(what.rfind("fuzz.txt:", 0) == 0, "a refusal doesn't name the file");
    fuzz::Check(what.size() < 200, "a refusal quotes too much of the text");
    return 0;
  }
  fuzz::Check(script.actions.size() <= platform::kMaxScriptActions, "more actions than the bound");
  uint64_t previous = 0;
  for (const platform::ScriptAction& a : script.actions) {
    fuzz::Check(a.tick >= previous, "actions out of tick order");
    fuzz::Check(a.tick <= script.endTick, "an action past the end of the timeline");
    previous = a.tick;
    if (a.kind == platform::ScriptAction::Shot) {
      fuzz::Check(a.shot < script.shotFiles.size() && !script.shotFiles[a.shot].empty(), "a shot without a file name");
    } else {
      fuzz::Check(!host::KeyName(a.key).empty(), "a key edge of a key without a name");
      fuzz::Check(a.character >= -1 && a.character <= 255, "a character outside 0..255");
      fuzz::Check(!a.repeat || a.kind == platform::ScriptAction::KeyDown, "a repeat that is no key-down");
    }
  }
  if (script.clock) {
    const host::TimeOfDay& t = *script.clock;
    fuzz::Check(t.hours < 24 && t.minutes < 60 && t.seconds < 60 && t.hundredths < 100, "a clock no day has");
  }
  if (script.language) fuzz::Check(*script.language < std::size(platform::kLanguageNames), "a language the menus lack");
  return 0;
}
