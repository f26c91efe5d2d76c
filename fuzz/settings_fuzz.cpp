// Fuzz target: any text as the settings file, through the parser, the rewrite
// of one setting, and the load and save of a real file. Besides the
// sanitizers' checks:
//   - at most ten bad lines are named, plus one line that counts the rest,
//     and a warning holds only printable ASCII, whatever bytes the file has;
//   - writing "fullscreen = yes" into the text and parsing it again gives the
//     same settings with fullscreen on: the rewrite touched no other setting;
//   - the rewrite keeps every line but the one it changes, or adds one line
//     (two with the heading of a new file);
//   - the input's first byte picks how the file lies on the disk (behind a
//     link or a chain of two, padded past the read bound, missing; its mode
//     0644, 0600, 0444 or 0000) and which setting is saved into it. A file
//     that was not read whole or has no write bit is refused and left byte for
//     byte, with a reason; any other file afterwards parses to its old settings
//     plus the change, keeps its mode, and is the rewrite of its old text. A
//     link stays the same link, and no temporary file is left.
// A mismatch aborts, which libFuzzer reports as a finding.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/live/settings.h"

namespace {

namespace fs = std::filesystem;

size_t Lines(std::string_view text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) +
         (text.empty() || text.back() == '\n' ? 0 : 1);
}

void Check(bool ok) {
  if (!ok) std::abort();
}

// One folder for the whole process, emptied before each input. In /dev/shm
// when there is one, where the save's fsyncs cost nothing.
const fs::path& Folder() {
  static const struct Made {
    fs::path path;
    Made() {
      const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
      std::string name = (base / "quorvane-settings-fuzz-XXXXXX").string();
      Check(::mkdtemp(name.data()) != nullptr);
      path = name;
    }
    ~Made() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } made;
  return made.path;
}

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void CheckLoadAndSave(std::string_view text, uint8_t pick) {
  const int links = pick % 3;  // the settings path, then 0, 1 or 2 links to the file
  const bool padded = pick / 3 % 3 == 1, missing = pick / 3 % 3 == 2;
  constexpr mode_t kModes[] = {0644, 0600, 0444, 0000};
  const mode_t mode = kModes[pick / 9 % 4];
  constexpr std::pair<std::string_view, std::string_view> kChanges[] = {
      {"fullscreen", "yes"}, {"fullscreen", "no"}, {"scale", "3"}, {"present", "dos-rate"}};
  const auto [key, value] = kChanges[pick / 36 % 4];

  const fs::path& dir = Folder();
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  const fs::path path = dir / "quorvane.conf", file = links ? dir / "real.conf" : path;
  if (links == 1) fs::create_symlink("real.conf", path);
  if (links == 2) {
    fs::create_symlink(dir / "real.conf", dir / "middle");
    fs::create_symlink("middle", path);
  }
  std::string before(text);
  if (padded)
    before.append(platform::kMaxSettingsBytes + 1 - std::min(before.size(), platform::kMaxSettingsBytes), '#');
  if (!missing) {
    std::ofstream(file, std::ios::binary) << before;
    Check(::chmod(file.c_str(), mode) == 0);
  }
  const auto entries = [&] { return std::distance(fs::directory_iterator(dir), {}); };
  const auto made = entries();

  std::vector<std::string> warnings;
  const platform::WindowSettings loaded = platform::LoadSettings(path.string(), &warnings);
  const bool unreadable = !missing && (mode & 0400) == 0 && ::geteuid() != 0;  // root reads a 0000 file
  if (padded || unreadable)
    Check(loaded == platform::WindowSettings{} && warnings.size() == 1);
  else
    Check(loaded == platform::ParseSettings(missing ? "" : before, nullptr));

  const platform::SaveResult saved = platform::SaveSetting(path.string(), key, value);
  const bool refused = !missing && (padded || (mode & 0222) == 0);
  Check(saved.saved == !refused);
  Check(saved.saved == saved.message.empty());
  Check(saved.saved || saved.message == saved.reason + "; " + std::string(key) + " = " + std::string(value) +
                                            " kept for this run only");
  Check(entries() == made + (missing ? 1 : 0));  // no temporary file left
  if (links == 1) Check(fs::is_symlink(path) && fs::read_symlink(path) == "real.conf");
  if (links == 2) Check(fs::is_symlink(path) && fs::read_symlink(path) == "middle" && fs::is_symlink(dir / "middle"));

  struct stat st {};
  Check(::stat(file.c_str(), &st) == 0);
  Check(missing || (st.st_mode & 07777) == mode);
  if (refused) {
    Check(::chmod(file.c_str(), 0600) == 0);  // to read the 0000 file back
    Check(Contents(file) == before);
    return;
  }
  const std::string after = Contents(file);
  Check(after == platform::WithSetting(missing ? "" : before, key, value));
  platform::WindowSettings expected = platform::ParseSettings(missing ? "" : before, nullptr);
  platform::SetSetting(expected, *platform::FindSettingRow(key), value);
  Check(platform::ParseSettings(after, nullptr) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> warnings;
  platform::WindowSettings parsed = platform::ParseSettings(text, &warnings);
  Check(warnings.size() <= 11);
  for (size_t i = 0; i < warnings.size(); ++i)
    Check(i < 10 ? warnings[i].starts_with("line ") : warnings[i].ends_with(" more bad lines"));
  for (const std::string& w : warnings)
    Check(std::all_of(w.begin(), w.end(), [](char c) { return c >= 0x20 && c <= 0x7e; }));

  const std::string rewritten = platform::WithSetting(text, "fullscreen", "yes");
  platform::WindowSettings again = platform::ParseSettings(rewritten, nullptr);
  Check(again.fullscreen);
  parsed.fullscreen = true;
  Check(again == parsed);
  const size_t before = Lines(text), after = Lines(rewritten);
  Check(after == before || after == before + 1 || (text.empty() && after == 2));

  CheckLoadAndSave(text, size ? data[0] : 0);
  return 0;
}
