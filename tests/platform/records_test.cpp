// The hall of fame's files: a record reads back as written, an edited or
// broken one is refused with its reason while the others stay listed, and
// each difficulty and mode keeps its best ten.
#include "platform/session/records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/harness.h"

namespace {

// Builds a record whose parts agree, so a test can break one at a time. The splits add up to
// `frames` and the score is ten times that: Game(1234) scores 12340 with splits of 617 and 617.
platform::Record Game(uint64_t frames, int difficulty = 10, bool collect = false, int64_t date = 1'800'000'000) {
  platform::Record r;
  r.difficulty = difficulty;
  r.collect = collect;
  r.score = frames * 10;
  r.level = 2;
  r.crashed = true;
  r.date = date;
  r.playTicks = frames + 300;
  // The second split is what the first leaves over, so an odd total loses no frame to the integer
  // division: 501 gives 250 and 251.
  r.splits = {static_cast<uint32_t>(frames / 2), static_cast<uint32_t>(frames - frames / 2)};
  // The same sixteen digits close the `state-end` line of the recording below; a recording without
  // that second hash is refused, so keep both when editing either.
  r.machine = 0x0123456789abcdefULL;
  r.recording =
      "# A Quorvane save state: the session's key events up to a refresh.\nwait 5\n"
      "state-end 900 fedcba9876543210 0123456789abcdef\n";
  return r;
}

// The file with its record-check made to fit again, as the format says: the
// 64-bit FNV-1a hash of every other byte of the file.
std::string Resigned(std::string text) {
  // The text must hold a record-check line: without one `at` is npos and the replace at the end
  // throws std::out_of_range.
  const size_t at = text.find("# record-check ");
  // One past the newline, so the whole line, its line break included, is left out of the hash and
  // later replaced.
  const size_t end = text.find('\n', at) + 1;
  const std::string rest = text.substr(0, at) + text.substr(end);
  uint64_t h = 0xcbf29ce484222325ULL;
  // The cast matters where char is signed: a byte above 0x7f would otherwise be sign-extended and
  // flip the upper bits of the hash.
  for (const char c : rest) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  // Sixteen digits and the terminating zero; the format pads with zeros, so a small hash still
  // fills the width.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return text.replace(at, end - at, std::string("# record-check ") + hex + "\n");
}

TEST(HallFile, ARecordReadsBackAsWrittenAndAnyChangeIsRefusedWithItsReason) {
  const platform::Record kept = Game(1234, 70, true);
  const std::string text = platform::FormatRecord(kept);
  platform::Record back;
  ASSERT_EQ(platform::ParseRecord(text, back), "");
  EXPECT_EQ(back.difficulty, 70);
  EXPECT_TRUE(back.collect);
  EXPECT_EQ(back.score, 12340u);
  EXPECT_EQ(back.level, 2);
  EXPECT_TRUE(back.crashed);
  EXPECT_EQ(back.date, kept.date);
  EXPECT_EQ(back.playTicks, kept.playTicks);
  EXPECT_EQ(back.splits, kept.splits);
  EXPECT_EQ(back.machine, kept.machine);
  EXPECT_EQ(back.recording, kept.recording);

  // The date is written as UTC text and read back to the second, leap days too.
  for (const auto& [seconds, shown] : {std::pair<int64_t, const char*>{0, "1970-01-01T00:00:00Z"},
                                       {951'868'799, "2000-02-29T23:59:59Z"},
                                       {4'107'542'400, "2100-03-01T00:00:00Z"}}) {
    // The dates cover the epoch itself, the last second of a leap day in 2000, and the first of
    // March in 2100, which has no leap day although 2100 divides by four.
    platform::Record dated = kept;
    dated.date = seconds;
    const std::string t = platform::FormatRecord(dated);
    // Looks for the exact line, since a round trip alone would also pass with a wrong date format
    // that is read back the same wrong way.
    EXPECT_NE(t.find(std::string("# record-date ") + shown + "\n"), std::string::npos) << t;
    ASSERT_EQ(platform::ParseRecord(t, back), "");
    EXPECT_EQ(back.date, seconds);
  }

  // Edits a copy and leaves the old check in place. Only the first match changes, and `from` must
  // occur in the text, or replace throws.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  // A record rewritten with its check made to fit, to reach the rules past it.
  auto forged = [](platform::Record r) { return platform::FormatRecord(r); };
  // Each copy breaks one rule before it is formatted, so its check fits and the parser gets as far
  // as that rule. Splits of 1 and 2 make 3 frames where a score of 12340 needs 1234.
  platform::Record badSplits = kept, noMachine = kept, badDifficulty = kept;
  badSplits.splits = {1, 2};
  noMachine.recording = "wait 5\nstate-end 900 fedcba9876543210\n";
  badDifficulty.difficulty = 20;
  // The expected reasons also pin which rule answers first: plain edits stop at the check, while
  // the forged and re-signed texts get past it to the rule named.
  const struct {
    const char* name;
    std::string text;
    const char* why;
  } cases[] = {
      {"a score raised", replaced("record-score 12340", "record-score 99990"),
       "it has been changed since it was kept (its record-check differs)"},
      {"an event added", replaced("wait 5\n", "wait 5\npress Left\n"),
       "it has been changed since it was kept (its record-check differs)"},
      {"cut short", text.substr(0, text.size() - 20),
       "it has been changed since it was kept (its record-check differs)"},
      {"cut before its check", text.substr(0, text.find("# record-check")), "it has no record-check line"},
      {"not a record", "wait 5\n", "it is not a Quorvane record"},
      {"too long", text + std::string(platform::kMaxRecordBytes, '#'), "it is longer than a record may be"},
      {"splits that are not its score", forged(badSplits), "its splits do not add up to its score"},
      {"no machine hash at its end", forged(noMachine), "its recording does not end with the machine hash of its end"},
      {"a difficulty the game has not", forged(badDifficulty), "its record-game line is not as a record writes it"},
      {"a line twice", Resigned(replaced("# record-level 2\n", "# record-level 2\n# record-level 3\n")),
       "its record-level line comes twice"},
      {"a line of no record", Resigned(replaced("# record-level 2\n", "# record-level 2\n# record-best yes\n")),
       "it has a line a record does not have before its check"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Record r;
    EXPECT_EQ(platform::ParseRecord(c.text, r), c.why);
  }
}

// Difficulty comes before score in the listing: the 7000 at difficulty 40 stands after the 5000 at
// difficulty 10.
TEST(HallFile, ADamagedFileIsRefusedAndTheRestAreListedBestFirst) {
  support::TempDir dir;
  std::string why;
  ASSERT_TRUE(platform::WriteRecord(dir.path, Game(500), &why)) << why;
  ASSERT_TRUE(platform::WriteRecord(dir.path, Game(900, 10, false, 1'800'000'100), &why)) << why;
  ASSERT_TRUE(platform::WriteRecord(dir.path, Game(700, 40), &why)) << why;
  // It opens much like a record but is still refused as none. The temporary stream closes at the
  // end of the statement, so the bytes are on disk before the hall is read.
  std::ofstream(dir.path / "run-broken.txt", std::ios::binary) << "# A Quorvane record: nonsense\n\x01\x02";
  // A folder with a record's name is reported among the refused, whereas notes.txt below appears
  // in neither list.
  std::filesystem::create_directory(dir.path / "run-folder.txt");
  std::ofstream(dir.path / "notes.txt") << "not looked at";

  const platform::Hall hall = platform::ReadHall(dir.path);
  ASSERT_EQ(hall.entries.size(), 3u);
  EXPECT_EQ(hall.entries[0].record.score, 9000u);
  EXPECT_EQ(hall.entries[1].record.score, 5000u);
  EXPECT_EQ(hall.entries[2].record.difficulty, 40);
  ASSERT_EQ(hall.refused.size(), 2u);
  EXPECT_EQ(hall.refused[0].file.filename(), "run-broken.txt");
  EXPECT_EQ(hall.refused[0].why, "it is not a Quorvane record");
  EXPECT_EQ(hall.refused[1].file.filename(), "run-folder.txt");
  EXPECT_EQ(hall.refused[1].why, "it is not a plain file");
}

TEST(HallFile, EachKindKeepsItsBestTenAndAGameBelowThemTakesNoPlace) {
  support::TempDir dir;
  std::string why;
  // Eleven of one kind, oldest first; the same score as an older one ranks after it.
  for (uint64_t frames : {100, 300, 200, 600, 500, 400, 900, 800, 700, 1000, 300})
    ASSERT_TRUE(platform::WriteRecord(dir.path, Game(frames, 10, false, 1'800'000'000 + frames), &why)) << why;
  ASSERT_TRUE(platform::WriteRecord(dir.path, Game(50, 10, true), &why)) << why;

  platform::Hall hall = platform::ReadHall(dir.path);
  // Ten of the eleven growth games, the 100-frame one having dropped out, and the single collect
  // game, which has a list of its own.
  ASSERT_EQ(hall.entries.size(), 11u);
  std::vector<uint64_t> growth;
  for (const platform::HallEntry& e : hall.entries)
    if (!e.record.collect) growth.push_back(e.record.score / 10);
  EXPECT_EQ(growth, (std::vector<uint64_t>{1000, 900, 800, 700, 600, 500, 400, 300, 300, 200}));
  // Places count from 0 within a kind. A score of 2000 ties with the tenth game: with a later date
  // it ranks behind and gets no place, with an earlier one it takes place 9.
  EXPECT_FALSE(platform::PlaceIn(hall, Game(200, 10, false, 1'900'000'000)));
  EXPECT_EQ(platform::PlaceIn(hall, Game(200, 10, false, 1'000'000'000)), 9u);
  EXPECT_EQ(platform::PlaceIn(hall, Game(50, 10, true, 1'900'000'000)), 1u);
  // No game of difficulty 70 is kept, so even a single frame comes first.
  EXPECT_EQ(platform::PlaceIn(hall, Game(1, 70, false)), 0u);

  ASSERT_EQ(platform::DeleteRecord(hall.entries[0].file), "");
  hall = platform::ReadHall(dir.path);
  // Nine growth games and the collect one: the game that fell off the list earlier does not come
  // back to fill the gap.
  EXPECT_EQ(hall.entries.size(), 10u);
  EXPECT_EQ(hall.entries[0].record.score, 9000u);
}

// The splits against the hall: a level's best is the fewest frames any kept
// game of the same difficulty and mode took to finish it, wherever that game
// started; the level a game ended on was cut short and is no best.
TEST(Splits, TheBestOfEachLevelIsOfFinishedLevelsOfTheSameKind) {
  // The score stays at Game's 10000 whatever the splits say; that does no harm here, as these
  // entries go straight to BestSplits and are never parsed.
  auto game = [](int difficulty, bool collect, int level, std::vector<uint32_t> splits) {
    platform::HallEntry e;
    e.record = Game(1000, difficulty, collect);
    e.record.level = level;
    e.record.splits = std::move(splits);
    return e;
  };
  platform::Hall hall;
  // The last split belongs to the level the game ended on, so three splits ending on level 4 cover
  // levels 2, 3 and 4. Level 2 takes the smaller of 2888 and 3000; level 3 takes 2790, because the
  // 50 was cut short. The splits of 1 and 2 would win if kinds were mixed, and the game without
  // splits must add nothing.
  hall.entries = {game(10, false, 3, {100, 2888, 50}),   // ended on level 3 after 50 frames
                  game(10, false, 4, {3000, 2790, 10}),  // from level 2 by its code
                  game(40, false, 3, {1, 1, 1}), game(10, true, 3, {2, 2, 2}), game(10, false, 1, {})};
  const std::map<int, uint32_t> best = platform::BestSplits(hall, 10, false);
  EXPECT_EQ(best, (std::map<int, uint32_t>{{1, 100}, {2, 2888}, {3, 2790}}));
  EXPECT_TRUE(platform::BestSplits(hall, 70, false).empty());

  struct Case {
    int level;
    uint32_t frames;
    std::optional<uint32_t> best;
    std::string line, timer;
  };
  // Seconds come from the 70.086 Hz refresh, not a round 70: 2888 frames are 41.206 s and print as
  // 41.2, where 70 Hz would give 41.3. A best of 0 is still a best and is shown; only nullopt
  // leaves it out.
  for (const Case& c : std::vector<Case>{
           {3, 2888, 2790, "Level 3: 41.2 s, best 39.8 s", "L3 41.2 / 39.8"},
           {4, 70, std::nullopt, "Level 4: 1.0 s", "L4 1.0"},  // 70 frames: 0.9988 s
           {1, 0, 0, "Level 1: 0.0 s, best 0.0 s", "L1 0.0 / 0.0"},
       }) {
    EXPECT_EQ(platform::SplitLine(c.level, c.frames, c.best), c.line);
    EXPECT_EQ(platform::SplitTimerText({true, c.level, c.frames, c.best}), c.timer);
  }
  // A default-made value, without the leading true used above, gives no text at all.
  EXPECT_EQ(platform::SplitTimerText({}), "");
}

}  // namespace
