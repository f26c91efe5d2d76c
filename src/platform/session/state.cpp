#include "platform/session/state.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/datafile.h"
#include "host/keys.h"
#include "platform/escape.h"
#include "platform/files.h"
#include "platform/fnv1a.h"
#include "platform/folders.h"
#include "platform/language.h"
#include "platform/new_file.h"

#ifndef QUORVANE_VERSION
// A build that doesn't define the version records "0", and CheckState then accepts states of other
// such builds, as it compares only the strings.
#define QUORVANE_VERSION "0"
#endif

namespace platform {
using namespace ::host;
namespace {

constexpr std::string_view kSlotStem = "state-", kSlotType = ".txt";
// A slot's number has 4 to 9 digits: past the last there is no slot to save to.
constexpr long long kLastSlot = 999'999'999;

// The number of a slot's file name, or 0 for a file that is none of ours.
long long SlotNumber(const std::string& name) {
  // The number may have 4 to 9 characters, so names of 14 to 19 characters pass, and the largest
  // number, 999999999, still fits the int in SavedSlot.
  if (name.size() < kSlotStem.size() + 4 + kSlotType.size() || name.size() > kSlotStem.size() + 9 + kSlotType.size() ||
      name.compare(0, kSlotStem.size(), kSlotStem) != 0 ||
      name.compare(name.size() - kSlotType.size(), kSlotType.size(), kSlotType) != 0)
    return 0;
  const char* first = name.data() + kSlotStem.size();
  const char* last = name.data() + name.size() - kSlotType.size();
  long long n = 0;
  const auto [end, error] = std::from_chars(first, last, n);
  // The whole middle part must be digits: state-0012.txt gives 12, state-12ab.txt gives 0.
  // from_chars would take a leading minus, so the sign is refused here.
  return error == std::errc{} && end == last && *first != '-' && *first != '+' ? n : 0;
}

long long HighestSlot(const std::filesystem::path& directory) {
  std::error_code ec;
  long long highest = 0;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec))
    highest = std::max(highest, SlotNumber(PathText(entry.path().filename())));
  return highest;
}

// Four digits are a minimum width, not a limit: 12 gives state-0012.txt and 12345 gives
// state-12345.txt. The pattern must agree with what SlotNumber accepts, or saved slots won't be
// found again.
std::filesystem::path SlotFile(const std::filesystem::path& directory, long long n) {
  char name[40];
  std::snprintf(name, sizeof name, "state-%04lld.txt", n);
  return directory / name;
}

}  // namespace

std::string ProgramVersion() { return QUORVANE_VERSION; }

namespace {

// FNV-1a over each file's name, its length and its bytes; each file found as
// a run in `language` reads it (FindDataFile).
std::string FingerprintOf(const std::string& dataDir, const std::vector<std::string>& names, uint8_t language) {
  Fnv1a h{Fnv1a::kLogOffset};
  auto mix = [&h](const void* data, size_t n) { h.Bytes(data, n); };
  for (const std::string& name : names) {
    mix(name.c_str(), name.size() + 1);
    // Only a regular file is read: a FIFO must keep its bytes for the program.
    // The file's name and the bytes the run reads for it: in a state that names
    // no files, a language's version of a file counts as the file, so a data
    // set without one fingerprints the same in every language.
    const std::optional<std::filesystem::path> path = FindDataFile(PathOf(dataDir), name, language);
    struct stat st {};
    std::FILE* in =
        path && StatPath(PathText(*path), &st) == 0 && S_ISREG(st.st_mode) ? OpenStream(PathText(*path), "r") : nullptr;
    if (!in) {
      mix("\xffmissing", 8);
      continue;
    }
    std::string bytes;
    char piece[65536];
    for (size_t n; (n = std::fread(piece, 1, sizeof piece, in)) > 0;) bytes.append(piece, n);
    std::fclose(in);
    const uint64_t size = bytes.size();
    mix(&size, sizeof size);
    mix(bytes.data(), bytes.size());
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h.value));
  return hex;
}

}  // namespace

std::string DataFingerprint(const std::string& dataDir, uint8_t language) {
  return FingerprintOf(dataDir, std::vector<std::string>(std::begin(kStateDataFiles), std::end(kStateDataFiles)),
                       language);
}

std::string DataFingerprint(const std::string& dataDir, const std::vector<std::string>& names) {
  return FingerprintOf(dataDir, names, 0);
}

std::string DataLine(const std::string& dataDir, const std::vector<std::string>& names) {
  std::string line = DataFingerprint(dataDir, names);
  for (const std::string& name : names) line += " " + name;
  return line;
}

std::string FormatState(TimeOfDay clock, uint8_t language, const std::vector<ScriptAction>& events, uint64_t endTick,
                        uint64_t hash, const std::string& data, std::optional<uint64_t> machine) {
  std::string out = "# A Quorvane save state: the session's key events up to a refresh.\n";
  out += "state-version " + ProgramVersion() + "\nstate-data " + data + "\n";
  char line[96];
  std::snprintf(line, sizeof line, "clock %02u:%02u:%02u.%02u\n", clock.hours, clock.minutes, clock.seconds,
                clock.hundredths);
  out += line;
  if (language != 0) out.append("language ").append(LanguageName(language)).append("\n");
  uint64_t at = 0;
  auto waitTo = [&](uint64_t tick) {
    // A wait is at most kMaxScriptCount ticks; a longer gap takes several.
    while (tick > at) {
      const uint64_t n = std::min<uint64_t>(tick - at, kMaxScriptCount);
      out += "wait " + std::to_string(n) + "\n";
      at += n;
    }
  };
  for (const ScriptAction& a : events) {
    if (a.kind == ScriptAction::Shot || a.tick >= endTick) continue;
    const std::string_view name = KeyName(a.key);
    if (name.empty()) continue;
    waitTo(a.tick);
    const char* edge = a.kind == ScriptAction::KeyUp ? "up" : a.repeat ? "repeat" : "down";
    out.append(edge).append(" ").append(name);
    if (a.character >= 0) out.append(" ").append(std::to_string(a.character));
    out.append("\n");
  }
  waitTo(endTick);
  std::snprintf(line, sizeof line, "state-end %llu %016llx", static_cast<unsigned long long>(endTick),
                static_cast<unsigned long long>(hash));
  out += line;
  if (machine) {
    std::snprintf(line, sizeof line, " %016llx", static_cast<unsigned long long>(*machine));
    out += line;
  }
  out += "\n";
  return out;
}

std::string CheckState(const Script& state, const std::string& dataDir) {
  if (!state.state) return "not a save state (it has no state-version, state-data and state-end)";
  if (state.state->endTick > kMaxStateTicks)
    return "it ends at tick " + std::to_string(state.state->endTick) + ", past a day of play (" +
           std::to_string(kMaxStateTicks) + " ticks), longer than any real session";
  if (state.state->version != ProgramVersion())
    return "saved by version " + Escaped(state.state->version) + ", this is " + ProgramVersion();
  const std::vector<std::string>& named = state.state->dataFiles;
  if (state.state->data !=
      (named.empty() ? DataFingerprint(dataDir, state.language.value_or(0)) : DataFingerprint(dataDir, named)))
    return "saved with another data set";
  return "";
}

std::filesystem::path StatesDirectory() { return DataHome() / "states"; }

std::optional<SavedSlot> SaveStateSlot(const std::filesystem::path& directory, const std::string& text,
                                       std::string* why) {
  // The folder's own fault (a read-only file system, no permission) is the
  // cause to tell, not what the calls in a missing folder say after it.
  std::error_code ec;
  if (!std::filesystem::create_directories(directory, ec) && ec) {
    *why = std::strerror(ec.value());
    return std::nullopt;
  }
  const long long highest = HighestSlot(directory);
  const std::string full = "state-" + std::to_string(kLastSlot) + ".txt is the last slot there can be";
  if (highest >= kLastSlot) {
    *why = full;
    return std::nullopt;
  }
  // The next number, or a later one if another run takes it meanwhile.
  long long number = highest;
  const std::optional<std::filesystem::path> file = WriteNewFile(
      directory, ".state-XXXXXX", text,
      [&](long long n) -> std::optional<std::filesystem::path> {
        number = highest + n;
        if (number > kLastSlot) return std::nullopt;
        return SlotFile(directory, number);
      },
      why);
  if (!file) {
    if (why->empty()) *why = full;
    return std::nullopt;
  }
  return SavedSlot{static_cast<int>(number), *file};
}

std::optional<SavedSlot> NewestStateSlot(const std::filesystem::path& directory) {
  const long long n = HighestSlot(directory);
  // Slot numbers start at 1, so 0 can stand for no slot at all.
  if (n == 0) return std::nullopt;
  return SavedSlot{static_cast<int>(n), SlotFile(directory, n)};
}

std::vector<SavedSlot> StateSlots(const std::filesystem::path& directory) {
  std::vector<SavedSlot> slots;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec))
    if (const long long n = SlotNumber(PathText(entry.path().filename())); n > 0)
      slots.push_back(SavedSlot{static_cast<int>(n), entry.path()});
  std::sort(slots.begin(), slots.end(), [](const SavedSlot& a, const SavedSlot& b) { return a.number > b.number; });
  return slots;
}

}  // namespace platform
