// Fuzz target: any text as the settings file, through the parser and the
// rewrite of one setting. Besides the sanitizers' checks:
//   - at most ten bad lines are named, plus one line that counts the rest,
//     and a warning holds only printable ASCII, whatever bytes the file has;
//   - writing "fullscreen = yes" into the text and parsing it again gives the
//     same settings with fullscreen on: the rewrite touched no other setting;
//   - the rewrite keeps every line but the one it changes, or adds one line
//     (two with the heading of a new file).
// A mismatch aborts, which libFuzzer reports as a finding.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/live/settings.h"

namespace {

size_t Lines(std::string_view text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) +
         (text.empty() || text.back() == '\n' ? 0 : 1);
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> warnings;
  host::WindowSettings parsed = host::ParseSettings(text, &warnings);
  Check(warnings.size() <= 11);
  for (size_t i = 0; i < warnings.size(); ++i)
    Check(i < 10 ? warnings[i].starts_with("line ") : warnings[i].ends_with(" more bad lines"));
  for (const std::string& w : warnings)
    Check(std::all_of(w.begin(), w.end(), [](char c) { return c >= 0x20 && c <= 0x7e; }));

  const std::string rewritten = host::WithSetting(text, "fullscreen", "yes");
  host::WindowSettings again = host::ParseSettings(rewritten, nullptr);
  Check(again.fullscreen);
  parsed.fullscreen = true;
  Check(again == parsed);
  const size_t before = Lines(text), after = Lines(rewritten);
  Check(after == before || after == before + 1 || (text.empty() && after == 2));
  return 0;
}
