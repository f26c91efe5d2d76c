// state.h — save states: the session's inputs up to a refresh, as an input
// script that replays to that refresh, with a header that says what it needs.
//
// Usage: a run is a pure function of the data files, the start time of day and
// the key events at their refreshes, so a state is exactly those:
//
//   std::string text = FormatState(clock, MenuLanguage(), events, tick, PictureHash(),
//                                  DataLine(dataDir, namesOpened));
//   SaveStateSlot(StatesDirectory(), text)   -> the slot's number and file, or why not
//   Script s = LoadScript(file);              // ScriptError: not a state, cut short
//   if (std::string why = CheckState(s, dataDir); !why.empty()) ...refused...
//
// The run (platform/run.h) replays a state's events flat out up to its end
// tick and compares PictureHash() there with the state's before handing over.
// States live in numbered slots, $XDG_DATA_HOME/quorvane/states/state-NNNN.txt
// (~/.local/share/... without it), each written once, whole, never over another.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/session/script.h"

namespace platform {
using namespace ::host;

// The version a state records.
std::string ProgramVersion();
// The data files a state of a version that named none fingerprints. A state
// now names the files its run had the program open (state-data HEX NAME...).
inline constexpr const char* kStateDataFiles[] = {"QUORVA.INI", "bold.fnt",   "alku2.pcx",
                                                  "menu.pcx",   "zazid2.pcx", "loppu.pcx"};
// A hash of the contents of data files (a missing one counts as missing), as
// 16 hex digits: of kStateDataFiles as a run in `language` reads them (each
// file's version in that language where the data set has one, FindDataFile;
// a data set without such versions gives every language the Finnish run's
// fingerprint), for a state that names no files; or of the files `names`,
// each as named (the files the run opened, as found: alku2.en.pcx for an
// English run's title where the data set has one).
std::string DataFingerprint(const std::string& dataDir, uint8_t language = 0);
std::string DataFingerprint(const std::string& dataDir, const std::vector<std::string>& names);
// state-data's text for the files `names`: the fingerprint, then the names.
std::string DataLine(const std::string& dataDir, const std::vector<std::string>& names);

// The longest timeline a state may have: a day of refreshes at the VGA's
// 70.086 Hz (25.175 MHz / (800 x 449)). A state is the key events of a real
// session, its replay takes time in proportion to its ticks, and a real
// session is hours, not days; one that claims more is refused before its
// replay starts. A long gap between its events is no sign of a forged state:
// a player may leave the menu on screen for an hour.
inline constexpr uint64_t kMaxStateTicks = 86400ULL * 25'175'000 / (800 * 449);  // 6 055 456

// The state file: the header (`data` is state-data's text), `clock`, `language` unless it is Finnish (0), the
// events (key edges only, their ticks below `endTick`) and the end mark: the
// picture's hash there and, when given, the whole machine's.
std::string FormatState(TimeOfDay clock, uint8_t language, const std::vector<ScriptAction>& events, uint64_t endTick,
                        uint64_t hash, const std::string& data, std::optional<uint64_t> machine = std::nullopt);
// Why the parsed script can't be loaded as a state here ("" when it can): not
// a state at all, longer than kMaxStateTicks, another version, another data set
// (as read in the state's language).
std::string CheckState(const Script& state, const std::string& dataDir);

// ---- the slots ----
std::filesystem::path StatesDirectory();
struct SavedSlot {
  int number = 0;
  std::filesystem::path file;
};
// Writes `text` to a new slot one past the highest there (through a temporary
// file and a link, so the slot appears whole or not at all). Slot numbers have
// 4 to 9 digits: past state-999999999.txt nothing is written. On failure:
// nullopt, `why` says what went wrong.
std::optional<SavedSlot> SaveStateSlot(const std::filesystem::path& directory, const std::string& text,
                                       std::string* why);
// The slot with the highest number, if any.
std::optional<SavedSlot> NewestStateSlot(const std::filesystem::path& directory);
// Every slot there, the highest number (the newest) first.
std::vector<SavedSlot> StateSlots(const std::filesystem::path& directory);

}  // namespace platform
