// Fuzz target: any bytes as a save state.
//
// A text is either refused (a ScriptError naming the file, or CheckState's
// reason) or is a state whose end mark matches the timeline: its end tick is
// the script's end, no event lies past it, and written out again with
// FormatState it parses back to the same language, events, end and hash.
#include <cstdint>
#include <string>
#include <string_view>

#include "machine.h"
#include "platform/session/state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::Script script;
  try {
    script = platform::ParseScript(text, "state.txt");
  } catch (const platform::ScriptError& e) {
    const std::string_view what = e.what();
    fuzz::Check(what.rfind("state.txt:", 0) == 0, "a refusal doesn't name the file");
    fuzz::Check(what.size() < 200, "a refusal quotes too much of the text");
    return 0;
  }
  const std::string why = platform::CheckState(script, ".");
  if (!script.state) {
    fuzz::Check(!why.empty(), "a script without a state's header passes as a state");
    return 0;
  }
  const platform::StateMark& mark = *script.state;
  fuzz::Check(mark.endTick == script.endTick, "a state's end is not where its timeline ends");
  fuzz::Check(mark.data.size() == 16, "a data fingerprint that is not 16 digits");
  for (const platform::ScriptAction& a : script.actions)
    fuzz::Check(a.tick <= mark.endTick, "an event past the state's end");
  // Written out again: the same timeline. A shot and an event at the end tick
  // itself are no part of a state, and a state written by us has none.
  std::vector<platform::ScriptAction> events;
  for (const platform::ScriptAction& a : script.actions)
    if (a.kind != platform::ScriptAction::Shot && a.tick < mark.endTick) events.push_back(a);
  const platform::Script again = platform::ParseScript(
      platform::FormatState(script.clock.value_or(host::TimeOfDay{0, 0, 0, 0}), script.language.value_or(0), events,
                            mark.endTick, mark.hash, mark.data, mark.machine),
      "again.txt");
  fuzz::Check(again.state && again.state->endTick == mark.endTick && again.state->hash == mark.hash &&
                  again.state->data == mark.data && again.state->machine == mark.machine,
              "a state written out again has another end mark");
  fuzz::Check(again.language.value_or(0) == script.language.value_or(0),
              "a state written out again has another language");
  fuzz::Check(again.actions.size() == events.size(), "a state written out again has other events");
  for (size_t i = 0; i < events.size() && i < again.actions.size(); ++i)
    fuzz::Check(again.actions[i].tick == events[i].tick && again.actions[i].key == events[i].key &&
                    again.actions[i].kind == events[i].kind && again.actions[i].character == events[i].character &&
                    again.actions[i].repeat == events[i].repeat,
                "an event changes when written out again");
  return 0;
}
