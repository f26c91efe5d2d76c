/*
 * Turns a finished game into a text file that can be replayed and checked, reads such files back
 * as a ranked list, and watches the running game to decide when to write one. AtRefresh drives the
 * watching: it reads a GameView at each refresh, keeps the progress in the one `keeper` object,
 * and at the game's end calls KeepGame. KeepGame ranks the game against ReadHall, has its
 * recording replayed by the checker, and only then calls WriteRecord. KeepRecords and
 * SetGameReader must both have been called before AtRefresh does anything. The splits gathered on
 * the way also feed the timer and the level notices.
 */
#include "platform/session/records.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string_view>
#include <utility>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/new_file.h"
#include "platform/run.h"

namespace platform {
using namespace ::host;

namespace {

// The title and the record lines after it start with '#', which the script parser takes as
// comments, so the whole file still plays as an input script. ParseRecord compares the title byte
// for byte: a change to it makes the files already kept unreadable as records.
constexpr std::string_view kTitle = "# A Quorvane record: a game of the hall of fame, proved by the recording below.\n";
constexpr std::string_view kCheckKey = "# record-check ";

// 64-bit FNV-1a: each byte is mixed in by XOR before the multiplication, which wraps modulo 2^64.
// The cast to unsigned char keeps bytes above 127 from being sign-extended where char is signed,
// which would make the hash differ between systems.
uint64_t Fnv(std::string_view bytes) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  return h;
}

// Zero-padded to 16 lowercase digits, so 255 gives 00000000000000ff; the buffer's 17th byte is the
// terminator. ParseRecord compares the check as text, so the padding and the case are part of the
// format.
std::string Hex(uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, v);
  return text;
}

// Days from 1970-01-01 of a proleptic Gregorian date, and back: the record's
// date is UTC on every system, without the C library's time zones.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day at the year's end; January and February
  // therefore belong to the year before.
  y -= m <= 2;
  // An era is 400 years, or 146097 days. C++ division truncates toward zero, so the -399 is needed
  // to round negative years down and keep yoe within 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Days before the month, with March as month 0: April (1) gives 155 / 5 = 31, May (2) gives 308
  // / 5 = 61.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 1970-01-01 itself, era 4 and
  // doe 135080 give 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365; the last term keeps the era's final day in
  // year 399 instead of 400. Day 11016 has doe 146096, so yoe is (146096 - 100 + 4 - 1) / 365 =
  // 399, and the date comes out as 2000-02-29.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

std::string DateText(int64_t seconds) {
  int64_t days = seconds / 86400, rest = seconds % 86400;
  // The remainder of a negative number is negative in C++, so a time before 1970 borrows a day: -1
  // becomes day -1, second 86399, which is 1969-12-31T23:59:59Z.
  if (rest < 0) rest += 86400, --days;
  int64_t y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(days, y, m, d);
  char text[40];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02d:%02d:%02dZ", static_cast<long long>(y), m, d,
                static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return text;
}

// True only when the whole text is one decimal number that fits T. std::from_chars ignores the
// locale and accepts neither leading blanks nor a '+'; the check on `end` refuses a tail such as
// the x of "12x".
template <class T>
bool Number(std::string_view text, T& out) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && end == text.data() + text.size();
}

// The inverse of DateText for its fixed 20-character layout: 1970-01-02T00:00:01Z gives 86401.
// `out` is written only on success.
bool ParseDate(std::string_view text, int64_t& out) {
  // YYYY-MM-DDTHH:MM:SSZ
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
      text[19] != 'Z')
    return false;
  int64_t y = 0;
  unsigned mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (!Number(text.substr(0, 4), y) || !Number(text.substr(5, 2), mo) || !Number(text.substr(8, 2), d) ||
      !Number(text.substr(11, 2), h) || !Number(text.substr(14, 2), mi) || !Number(text.substr(17, 2), s))
    return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return false;
  out = DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
  return true;
}

// The words are views into `line`, so the text behind it must outlive them. Runs of blanks yield
// no empty words; only the space character separates, not a tab.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The machine hash a state's end line names: `state-end TICK HASH MACHINE`.
bool EndMachine(std::string_view recording, uint64_t& machine) {
  // The recording must end in a line end, so one cut within its last line is refused. The search
  // below starts before that final line end to find where the last line begins.
  if (recording.empty() || recording.back() != '\n') return false;
  const size_t start = recording.rfind('\n', recording.size() - 2);
  const std::string_view last = recording.substr(start == std::string_view::npos ? 0 : start + 1);
  const std::vector<std::string_view> w = Words(last.substr(0, last.size() - 1));
  // The script parser lets a state-end go without its machine hash, but a record needs it: four
  // words, the last of 16 digits.
  if (w.size() != 4 || w[0] != "state-end" || w[3].size() != 16) return false;
  const auto [end, ec] = std::from_chars(w[3].data(), w[3].data() + 16, machine, 16);
  return ec == std::errc{} && end == w[3].data() + 16;
}

}  // namespace

// Writes the seven record lines in a fixed order, then the check, then the recording. The machine
// hash gets no line of its own: it stands in the recording's last line, where ParseRecord finds
// it.
std::string FormatRecord(const Record& r) {
  std::string head(kTitle);
  auto line = [&head](std::string_view key, const std::string& value) {
    head.append("# record-").append(key).append(value).append("\n");
  };
  line("game ", std::to_string(r.difficulty).append(r.collect ? " collect" : " growth"));
  line("score ", std::to_string(r.score));
  line("level ", std::to_string(r.level));
  line("ended ", r.crashed ? "crash" : "esc");
  line("date ", DateText(r.date));
  line("play ", std::to_string(r.playTicks));
  std::string splits;
  // Each split brings its own leading blank, which is why the "splits" key below has none: 300 and
  // 450 give "# record-splits 300 450".
  for (const uint32_t s : r.splits) splits.append(" ").append(std::to_string(s));
  line("splits", splits);
  std::string text = head;
  // The hash covers everything but the check line itself: the title, the record lines and the
  // recording. ParseRecord must join the same two pieces to get the same value.
  text.append(kCheckKey).append(Hex(Fnv(head + r.recording))).append("\n").append(r.recording);
  return text;
}

// Works on a local record and moves it to `out` at the very end, so a refused text leaves `out`
// untouched. The check is tested before any field is read, so an edited file is reported as
// changed and not as badly formed.
std::string ParseRecord(const std::string& text, Record& out) {
  if (text.size() > kMaxRecordBytes) return "it is longer than a record may be";
  if (text.compare(0, kTitle.size(), kTitle) != 0) return "it is not a Quorvane record";
  // The search includes the preceding line end, so the key counts only at the start of a line. The
  // first match is taken, which makes everything before it the head.
  const size_t check = text.find(std::string("\n") + std::string(kCheckKey));
  if (check == std::string::npos) return "it has no record-check line";
  const size_t checkEnd = text.find('\n', check + 1);
  if (checkEnd == std::string::npos) return "it is cut short";
  // Keeps the line end, so each line of `head` is terminated and the search for '\n' in the loop
  // below always succeeds.
  const std::string head = text.substr(0, check + 1);
  const std::string rest = text.substr(checkEnd + 1);
  const std::string_view digest =
      std::string_view(text).substr(check + 1 + kCheckKey.size(), checkEnd - check - 1 - kCheckKey.size());
  if (digest != Hex(Fnv(head + rest))) return "it has been changed since it was kept (its record-check differs)";
  Record r;
  bool seen[7] = {};
  size_t pos = kTitle.size();
  while (pos < head.size()) {
    const size_t nl = head.find('\n', pos);
    const std::vector<std::string_view> w = Words(std::string_view(head).substr(pos, nl - pos));
    pos = nl + 1;
    const std::string key = w.size() >= 2 && w[0] == "#" ? std::string(w[1]) : "";
    // The positions here must match the indexes of `seen` set in the branches below, since the
    // test for a repeated line uses this order.
    constexpr std::string_view kKeys[7] = {"record-game", "record-score", "record-level", "record-ended",
                                           "record-date", "record-play",  "record-splits"};
    const size_t which = static_cast<size_t>(std::find(std::begin(kKeys), std::end(kKeys), key) - std::begin(kKeys));
    if (which == std::size(kKeys)) return "it has a line a record does not have before its check";
    if (seen[which]) return "its " + key + " line comes twice";
    // Stays false when a known key has the wrong number of words, as no branch is then taken; the
    // line is refused below.
    bool ok = false;
    if (key == "record-game" && w.size() == 4) {
      seen[0] = true;
      ok = Number(w[2], r.difficulty) && (r.difficulty == 10 || r.difficulty == 40 || r.difficulty == 70) &&
           (w[3] == "growth" || w[3] == "collect");
      r.collect = w[3] == "collect";
    } else if (key == "record-score" && w.size() == 3) {
      seen[1] = true;
      ok = Number(w[2], r.score) && r.score % 10 == 0;
    } else if (key == "record-level" && w.size() == 3) {
      seen[2] = true;
      ok = Number(w[2], r.level) && r.level >= 1 && r.level <= 255;
    } else if (key == "record-ended" && w.size() == 3) {
      seen[3] = true;
      ok = w[2] == "crash" || w[2] == "esc";
      r.crashed = w[2] == "crash";
    } else if (key == "record-date" && w.size() == 3) {
      seen[4] = true;
      ok = ParseDate(w[2], r.date);
    } else if (key == "record-play" && w.size() == 3) {
      seen[5] = true;
      ok = Number(w[2], r.playTicks);
    } else if (key == "record-splits" && w.size() >= 2) {
      seen[6] = true;
      ok = true;
      // Each number is parsed straight into a newly added element. A bad word ends the loop with
      // ok false, and the whole record is dropped.
      for (size_t i = 2; i < w.size() && ok; ++i) ok = Number(w[i], r.splits.emplace_back());
    }
    if (!ok) return "its " + key + " line is not as a record writes it";
  }
  if (std::find(std::begin(seen), std::end(seen), false) != std::end(seen)) return "it lacks a line of a record";
  // Summed in 64 bits, as the splits are 32-bit and their total may not fit. Splits 300, 450 and
  // 150 add up to 900 frames, which demands a score of 9000.
  uint64_t frames = 0;
  for (const uint32_t s : r.splits) frames += s;
  if (frames * 10 != r.score) return "its splits do not add up to its score";
  if (!EndMachine(rest, r.machine)) return "its recording does not end with the machine hash of its end";
  r.recording = rest;
  out = std::move(r);
  return "";
}

// Two records with equal score and date are better in neither direction, which gives
// std::stable_sort in ReadHall the strict ordering it requires.
bool Better(const Record& a, const Record& b) {
  if (a.score != b.score) return a.score > b.score;
  return a.date < b.date;
}

bool SameKind(const Record& a, const Record& b) { return a.difficulty == b.difficulty && a.collect == b.collect; }

std::filesystem::path HallDirectory() { return DataHome() / "hall"; }

namespace {

// Files the hall looks at: run-*.txt, at most this many of them.
constexpr size_t kMaxHallFiles = 1000;

bool IsRecordName(const std::string& name) {
  // More than 8 characters means at least one between "run-" and ".txt". WriteRecord's temporary
  // names start with a dot, so they are not taken for records.
  return name.size() > 8 && name.compare(0, 4, "run-") == 0 && name.compare(name.size() - 4, 4, ".txt") == 0;
}

// The whole file, or why not; never more than kMaxRecordBytes + 1 read.
std::string ReadBounded(const std::filesystem::path& file, std::string& text) {
  std::FILE* f = OpenStream(PathText(file), "rb");
  if (!f) return std::strerror(errno);
  // The one byte past the limit lets ParseRecord tell a file that is too long from one of exactly
  // the greatest length.
  text.assign(kMaxRecordBytes + 1, '\0');
  const size_t n = std::fread(text.data(), 1, text.size(), f);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return "it could not be read";
  text.resize(n);
  return "";
}

}  // namespace

// Gathers the names first, then reads the files one by one; a file that fails goes to `refused`
// with its reason and does not stop the others. An absent folder is simply an empty hall.
Hall ReadHall(const std::filesystem::path& folder) {
  Hall hall;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  std::filesystem::directory_iterator it(folder, ec), end;
  if (ec) {
    if (ec != std::errc::no_such_file_or_directory) hall.unreadable = ec.message();
    return hall;
  }
  for (; it != end && files.size() < kMaxHallFiles; it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    if (IsRecordName(name)) files.push_back(it->path());
  }
  // Directory order is unspecified. Sorting by path, followed by the stable sort below, gives
  // records tied on score and date the same order on every read.
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    std::string text, why;
    struct stat st;
    if (StatLink(PathText(file), &st) != 0) {
      why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
      why = "it is not a plain file";
    } else {
      why = ReadBounded(file, text);
    }
    Record r;
    if (why.empty()) why = ParseRecord(text, r);
    if (why.empty())
      hall.entries.push_back({file, std::move(r)});
    else
      hall.refused.push_back({file, why});
  }
  // Shorter starting lengths come first, growth before collect within each, then best first.
  // WriteRecord depends on the best-first order within a kind.
  std::stable_sort(hall.entries.begin(), hall.entries.end(), [](const HallEntry& a, const HallEntry& b) {
    if (a.record.difficulty != b.record.difficulty) return a.record.difficulty < b.record.difficulty;
    if (a.record.collect != b.record.collect) return !a.record.collect;
    return Better(a.record, b.record);
  });
  return hall;
}

// Counts the better games of the same kind: three better ones give 3, which is fourth place. A
// full tie does not count as better, so the new record goes ahead of it.
std::optional<size_t> PlaceIn(const Hall& hall, const Record& record) {
  size_t better = 0;
  for (const HallEntry& e : hall.entries)
    if (SameKind(e.record, record) && Better(e.record, record)) ++better;
  if (better >= kHallPlaces) return std::nullopt;
  return better;
}

// Does not test whether `record` itself earns a place; KeepGame asks PlaceIn first. `why` must not
// be null, as the failure paths use it.
std::optional<std::filesystem::path> WriteRecord(const std::filesystem::path& folder, const Record& record,
                                                 std::string* why) {
  std::error_code ec;
  // create_directories also returns false when the folder already exists, so only `ec` tells a
  // failure.
  if (!std::filesystem::create_directories(folder, ec) && ec) {
    *why = ec.message();
    return std::nullopt;
  }
  // Read before the new file is written, so the list does not hold the new record and the count of
  // places below can add it once.
  const Hall before = ReadHall(folder);
  const std::string text = FormatRecord(record);
  // Written whole into a temporary file, synced, then given its name by a
  // link, which never replaces a file: the record appears whole or not at all.
  std::string stem = DateText(record.date);
  // Drops the dashes and colons: 2024-01-02T03:04:05Z becomes 20240102T030405Z.
  stem.erase(std::remove_if(stem.begin(), stem.end(), [](char c) { return c == '-' || c == ':'; }), stem.end());
  const std::optional<std::filesystem::path> kept = WriteNewFile(
      folder, ".run-XXXXXX", text,
      [&](long long n) -> std::optional<std::filesystem::path> {
        // Number 1 gives the plain name and 2 adds "-2", so games that ended in the same second
        // can both be kept; from 1000 on no name is offered.
        if (n >= 1000) return std::nullopt;
        return folder / ("run-" + stem + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".txt");
      },
      why);
  if (!kept) {
    if (why->empty()) *why = "no free name for it";
    return std::nullopt;
  }
  SyncFolder(PathText(folder));
  // The ones of its kind now past the tenth place go (the list is best first).
  size_t place = 1;  // the new record's, counted from 1
  // Example with ten kept and three of them better: `place` becomes 4, the other seven move to 5
  // through 11, and the one at 11 is removed. The increment stands last in the condition so that
  // only games ranked after the new one advance it. Removal follows the write, so a failed write
  // costs no kept game.
  for (const HallEntry& e : before.entries)
    if (SameKind(e.record, record) && Better(e.record, record)) ++place;
  for (const HallEntry& e : before.entries)
    if (SameKind(e.record, record) && !Better(e.record, record) && ++place > kHallPlaces) RemoveFile(PathText(e.file));
  return kept;
}

std::string DeleteRecord(const std::filesystem::path& file) {
  if (RemoveFile(PathText(file)) != 0) return std::strerror(errno);
  return "";
}

// ---- the window's games ----

namespace {

// Null until SetGameReader is called; AtRefresh does nothing until then.
GameView (*gameReader)() = nullptr;

// The progress of the game being watched. There is a single instance and no lock, so the functions
// that use it must not run at the same time on different threads.
struct Keeper {
  std::filesystem::path folder;
  RecordChecker check;
  uint64_t lastTick = 0;
  bool seenOutside = false;  // a game is kept only when its start was seen
  bool inGame = false;
  bool startReplayed = false;  // its start came in a restore's replay: not a game played here
  // Different units: startTick is a refresh number, levelStart the game's frame count when the
  // level began.
  uint64_t startTick = 0, levelStart = 0;
  // 0 while no level number has been seen in this game.
  int level = 0;
  bool crashed = false;
  std::vector<uint32_t> splits;
  std::map<int, uint32_t> best;  // the kept games' best split of each level, read at the game's start
  bool levelEnded = false;       // the level's split has been told
  SplitClock clock;
};
Keeper keeper;

std::optional<uint32_t> BestOf(int level) {
  const auto it = keeper.best.find(level);
  if (it == keeper.best.end()) return std::nullopt;
  return it->second;
}

void Say(const std::string& line) {
  // Without a current backend the notice is dropped.
  if (Backend* b = CurrentBackend()) b->Notice(line);
}

// Keeps the game when it is among the best ten and proved; the notice that says so, or why not.
std::string KeepGame(const GameView& view, uint64_t tick) {
  Record r;
  r.difficulty = view.difficulty;
  r.collect = view.collect;
  r.score = view.frames * 10;
  r.level = view.level;
  // Taken from what was gathered during play, not from the view at the end.
  r.crashed = keeper.crashed;
  r.date = static_cast<int64_t>(std::time(nullptr));
  r.playTicks = tick - keeper.startTick;
  r.splits = keeper.splits;
  const Hall hall = ReadHall(keeper.folder);
  const std::optional<size_t> place = PlaceIn(hall, r);
  if (!place) return "";
  r.recording = CurrentState();
  if (!EndMachine(r.recording, r.machine)) return "";
  const std::string kind = std::to_string(r.difficulty) + (r.collect ? ", collect mode" : ", growth");
  // Without a checker the result counts as not run, so the game is refused: nothing is written
  // without a matching replay.
  const CheckResult c = keeper.check ? keeper.check(FormatRecord(r)) : CheckResult{false, 0, 0, "no way to check it"};
  std::string why = c.ran ? "" : c.why;
  // A replay that ran must still agree on both values; the score is compared first, so it is the
  // one named when both differ.
  if (c.ran && c.score != r.score)
    why = "its recording replays to the score " + std::to_string(c.score) + ", not " + std::to_string(r.score);
  else if (c.ran && c.machine != r.machine)
    why = "its recording replays to the machine " + Hex(c.machine) + ", not " + Hex(r.machine);
  else if (!c.ran && why.empty())
    why = "its replay did not run";
  if (!why.empty()) {
    std::fprintf(stderr, "quorvane: the game of %" PRIu64 " was not kept in the hall of fame: %s\n", r.score,
                 why.c_str());
    return "Not kept in the hall of fame: " + why;
  }
  std::string problem;
  if (!WriteRecord(keeper.folder, r, &problem)) {
    std::fprintf(stderr, "quorvane: can't keep the game in %s: %s\n", PathText(keeper.folder).c_str(), problem.c_str());
    return "Can't keep the game in the hall of fame: " + problem;
  }
  return "Hall of fame (" + kind + "): " + std::to_string(r.score) + ", place " + std::to_string(*place + 1) +
         ", proved";
}

}  // namespace

void SetGameReader(GameView (*reader)()) { gameReader = reader; }

// Replaces the whole keeper, so a game being watched is forgotten. An empty folder switches the
// keeping off, as AtRefresh then returns at once.
void KeepRecords(const std::filesystem::path& folder, RecordChecker check) {
  keeper = Keeper{};
  keeper.folder = folder;
  keeper.check = std::move(check);
}

bool KeepsRecords() { return !keeper.folder.empty(); }

void AtRefresh(uint64_t tick, bool replaying) {
  if (keeper.folder.empty() || !gameReader) return;
  // A restore starts the program again: what was seen before is gone.
  if (tick <= keeper.lastTick) {
    keeper.seenOutside = false;
    keeper.inGame = false;
    keeper.clock = SplitClock{};
  }
  keeper.lastTick = tick;
  const GameView v = gameReader();
  switch (v.phase) {
    case GameView::Phase::Outside:
      // A game left for this phase without passing through Ended is dropped and not kept.
      keeper.seenOutside = true;
      keeper.inGame = false;
      keeper.clock = SplitClock{};
      break;
    case GameView::Phase::Playing:
      if (!keeper.inGame) {
        // Play that was already under way when first seen is ignored, since its start tick and
        // earlier splits are unknown.
        if (!keeper.seenOutside) break;
        keeper.inGame = true;
        keeper.startReplayed = replaying;
        keeper.startTick = tick;
        // Zero, not the current frame count, so that the first split covers all frames so far and
        // the splits add up to the final count.
        keeper.levelStart = 0;
        keeper.level = v.level;
        keeper.crashed = false;
        keeper.splits.clear();
        // Read once per game, so the folder is not read again at each refresh and the times to
        // beat stay fixed during play.
        keeper.best = BestSplits(ReadHall(keeper.folder), v.difficulty, v.collect);
        keeper.levelEnded = false;
      } else if (keeper.level == 0) {
        // The game began before a level number showed. The first one is adopted without storing a
        // split.
        keeper.level = v.level;
      } else if (v.level == 0 && !keeper.levelEnded) {
        // The next level's intro: the level played has ended. A restore's
        // replay passes level ends the player has seen told already.
        keeper.levelEnded = true;
        if (!replaying)
          Say(SplitLine(keeper.level, static_cast<uint32_t>(v.frames - keeper.levelStart), BestOf(keeper.level)));
      } else if (v.level != 0 && v.level != keeper.level) {
        // Stored when the next level number appears, not at the intro, so a frame counted in
        // between stays with the level just left. Changes at 300 and 750 frames and an end at 900
        // give 300, 450 and 150.
        keeper.splits.push_back(static_cast<uint32_t>(v.frames - keeper.levelStart));
        keeper.levelStart = v.frames;
        keeper.level = v.level;
        keeper.levelEnded = false;
      }
      // Once seen, a crash sticks until the next game starts.
      keeper.crashed = keeper.crashed || v.crashed;
      // During an intro the clock is left alone and keeps showing the finished level's last
      // figures.
      if (!keeper.levelEnded && keeper.level != 0)
        keeper.clock = {true, keeper.level, static_cast<uint32_t>(v.frames - keeper.levelStart), BestOf(keeper.level)};
      break;
    case GameView::Phase::Ended:
      if (!keeper.inGame) break;
      // Clearing both flags makes the end count once while the results stay up, and requires the
      // Outside phase before another game is followed.
      keeper.inGame = false;
      keeper.seenOutside = false;
      // The last, unfinished level's frames complete the sum that ParseRecord compares with the
      // score.
      keeper.splits.push_back(static_cast<uint32_t>(v.frames - keeper.levelStart));
      if (keeper.level != 0) keeper.clock = {true, keeper.level, keeper.splits.back(), BestOf(keeper.level)};
      {
        // No level seen in play (none counted yet): no split to tell.
        std::string notice =
            keeper.level != 0 ? SplitLine(keeper.level, keeper.splits.back(), BestOf(keeper.level)) : "";
        // A game whose start or end came in a replay is one a state or a rewind
        // put back, not one played through here (a load of a record's own
        // recording ends its replay right at the game's end).
        if (!replaying && !keeper.startReplayed) {
          // KeepGame waits for the checker's answer, so this refresh lasts as long as the check
          // does.
          const std::string kept = KeepGame(v, tick);
          if (!kept.empty()) notice += (notice.empty() ? "" : ". ") + kept;
        }
        if (!replaying && !notice.empty()) Say(notice);
      }
      break;
  }
}

// ---- splits ----

namespace {

// At about 70.09 refreshes a second, 2888 frames give "41.2".
std::string Tenths(uint32_t frames) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(frames) / kRefreshHz);
  return text;
}

}  // namespace

std::string SplitLine(int level, uint32_t frames, std::optional<uint32_t> best) {
  std::string line = "Level " + std::to_string(level) + ": " + Tenths(frames) + " s";
  if (best) line += ", best " + Tenths(*best) + " s";
  return line;
}

std::map<int, uint32_t> BestSplits(const Hall& hall, int difficulty, bool collect) {
  std::map<int, uint32_t> best;
  for (const HallEntry& e : hall.entries) {
    const Record& r = e.record;
    if (r.difficulty != difficulty || r.collect != collect || r.splits.empty()) continue;
    // The splits are of the levels up to the one the game ended on.
    const int first = r.level - static_cast<int>(r.splits.size()) + 1;
    for (size_t i = 0; i + 1 < r.splits.size(); ++i) {
      // Inserts only when the level has no time yet; otherwise `it` points at the existing one,
      // which is lowered if this split is shorter.
      const auto [it, added] = best.try_emplace(first + static_cast<int>(i), r.splits[i]);
      if (!added) it->second = std::min(it->second, r.splits[i]);
    }
  }
  return best;
}

SplitClock CurrentSplit() { return keeper.clock; }

std::string SplitTimerText(const SplitClock& clock) {
  if (!clock.running) return "";
  std::string text = "L" + std::to_string(clock.level) + " " + Tenths(clock.frames);
  if (clock.best) text += " / " + Tenths(*clock.best);
  return text;
}

}  // namespace platform
