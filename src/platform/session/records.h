// records.h — the hall of fame: the best ten games of each difficulty and
// mode, each kept with the recording that proves it.
//
// Usage: a record is one file in HallDirectory(), an input script that
// replays the game to its end (a save state, state.h) with the record's own
// lines before it, so that `quorvane --verify FILE` proves it as it stands:
//
//   const Hall hall = ReadHall(HallDirectory());   // the entries, and the files refused with why
//   std::string text = FormatRecord(record);       // the file's bytes
//   Record r; std::string why = ParseRecord(text, r);  // "" when it is a record, unedited
//
// The window keeps its games: KeepRecords(folder, check) before the run
// starts, and the run calls AtRefresh at the start of every refresh. The
// game's end is read from what the program holds (SetGameReader: the loop that
// runs the program gives the reader), and a game among the best ten of its kind
// is written only once `check` (a replay of its recording in another process)
// has given the same score and machine hash.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The refresh rate every split's time is counted at: 25.175 MHz / (800 x 449).
inline constexpr double kRefreshHz = 25'175'000.0 / (800 * 449);
// A record's file is at most this long; a longer one is refused unread.
inline constexpr size_t kMaxRecordBytes = 1 << 20;
// The hall keeps this many games of each difficulty and mode.
inline constexpr size_t kHallPlaces = 10;

struct Record {
  int difficulty = 10;           // the starting length: 10, 40 or 70
  bool collect = false;          // collect mode, else growth
  uint64_t score = 0;            // as the game's band shows it: ten per frame
  int level = 1;                 // the level reached, as the results say
  bool crashed = false;          // ended by a crash, else by Esc
  int64_t date = 0;              // the game's end, seconds since 1970 (UTC)
  uint64_t playTicks = 0;        // refreshes from the game's first to its end picture
  std::vector<uint32_t> splits;  // the frames played on each level, in order
  uint64_t machine = 0;          // the machine hash at the recording's end
  std::string recording;         // the save state at the game's end (state.h)
};

std::string FormatRecord(const Record& record);
// "" and `out` filled when `text` is a record as FormatRecord writes it and
// unedited; else why not.
std::string ParseRecord(const std::string& text, Record& out);

// The games of one kind, best first: the higher score, then the earlier date.
bool Better(const Record& a, const Record& b);
bool SameKind(const Record& a, const Record& b);

struct HallEntry {
  std::filesystem::path file;
  Record record;
};
struct RefusedFile {
  std::filesystem::path file;
  std::string why;
};
struct Hall {
  std::vector<HallEntry> entries;  // every kind, each kind best first
  std::vector<RefusedFile> refused;
  std::string unreadable;  // why the folder itself could not be read ("" when it could, or is absent)
};

std::filesystem::path HallDirectory();  // $XDG_DATA_HOME/quorvane/hall
Hall ReadHall(const std::filesystem::path& folder);
// The place `record` would take among its kind (0 the best), or nullopt when
// the ten kept are all better.
std::optional<size_t> PlaceIn(const Hall& hall, const Record& record);
// Writes `record` as a new file of `folder` (never over another, never half a
// file) and removes the entries of its kind it pushes out of the ten. The
// file, or nullopt with `why`.
std::optional<std::filesystem::path> WriteRecord(const std::filesystem::path& folder, const Record& record,
                                                 std::string* why);
// Removes one entry's file. "" or why not.
std::string DeleteRecord(const std::filesystem::path& file);

// What a replay of a recording came to.
struct CheckResult {
  bool ran = false;  // the replay ran to the recording's end and matched it
  uint64_t score = 0, machine = 0;
  std::string why;  // when it did not
};
using RecordChecker = std::function<CheckResult(const std::string& recordText)>;

// What the program holds, as the hall reads it.
struct GameView {
  enum class Phase : uint8_t { Outside, Playing, Ended } phase = Phase::Outside;
  uint64_t frames = 0;  // the frames the score counts
  int level = 0;        // the level in play
  int difficulty = 0;
  bool collect = false, crashed = false;
};
void SetGameReader(GameView (*reader)());

// The window's games are kept in `folder`, each checked by `check` first; an
// empty folder keeps none (the default).
void KeepRecords(const std::filesystem::path& folder, RecordChecker check);
bool KeepsRecords();  // KeepRecords was given a folder: the run's games are kept, with their splits
// At the start of each refresh, before its keys; `replaying` during a
// restore's replay, whose games are not new and are not kept.
void AtRefresh(uint64_t tick, bool replaying);

// ---- splits ----

// A level's time as the results' notice says it, from its frames at
// kRefreshHz: "Level 3: 41.2 s, best 39.8 s", without the best when none is kept.
std::string SplitLine(int level, uint32_t frames, std::optional<uint32_t> best);
// The fewest frames each level took among the kept games of a difficulty and
// mode, by level number. Only finished levels count: a game's last split is
// the level it ended on, cut short by the crash or Esc.
std::map<int, uint32_t> BestSplits(const Hall& hall, int difficulty, bool collect);

// The level under way in the window's game, for the split timer: the level,
// its frames so far and the best kept split of it.
struct SplitClock {
  bool running = false;  // a game is in play (or on its results)
  int level = 0;
  uint32_t frames = 0;
  std::optional<uint32_t> best;
  bool operator==(const SplitClock&) const = default;
};
SplitClock CurrentSplit();
// The timer's text: "L3 12.4 / 39.8", "L3 12.4" with no best; "" when no game runs.
std::string SplitTimerText(const SplitClock& clock);

}  // namespace platform
