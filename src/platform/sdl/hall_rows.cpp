/*
 * Reads the hall's folder into menu entries, the records first in the hall's order and the refused
 * files after them, with times kept as refresh counts turned into seconds through kRefreshHz.
 */
#include "platform/sdl/hall_rows.h"

#include <cstdio>
#include <ctime>
#include <utility>

#include "platform/desktop.h"
#include "platform/live/settings_table.h"
#include "platform/session/records.h"

namespace platform::sdl {
using namespace ::host;

namespace {

std::string Time(uint64_t refreshes) {
  const double s = static_cast<double>(refreshes) / kRefreshHz;
  char text[32];
  // Whole minutes, then the remaining seconds padded to four characters: 65.0 seconds leaves 5.0
  // after one minute and gives "1:05.0".
  std::snprintf(text, sizeof text, "%d:%04.1f", static_cast<int>(s / 60), s - 60 * static_cast<int>(s / 60));
  return text;
}

}  // namespace

std::vector<MenuRecord> HallOfFameRows() {
  const Hall hall = ReadHall(HallDirectory());
  std::vector<MenuRecord> rows;
  for (const HallEntry& e : hall.entries) {
    const Record& r = e.record;
    const std::tm tm = LocalTime(static_cast<std::time_t>(r.date));
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &tm);
    MenuRecord m;
    m.file = e.file;
    m.row = std::to_string(r.difficulty) + (r.collect ? " collect  " : " growth  ") + std::to_string(r.score) +
            "  level " + std::to_string(r.level) + "  " + date;
    m.detail = Time(r.playTicks) + (r.crashed ? ", crash" : ", esc");
    for (size_t i = 0; i < r.splits.size(); ++i) {
      char split[48];
      // The first split opens the list and later ones follow a comma: 12.0 and 8.5 seconds add ";
      // levels 12.0 s, 8.5 s".
      std::snprintf(split, sizeof split, "%s%.1f s", i ? ", " : "; levels ",
                    static_cast<double>(r.splits[i]) / kRefreshHz);
      m.detail += split;
    }
    rows.push_back(std::move(m));
  }
  for (const RefusedFile& f : hall.refused) {
    MenuRecord m;
    m.file = f.file;
    // There is no record to describe here, so the file's name makes the row.
    m.row = Escaped(f.file.filename().string());
    m.refused = f.why;
    rows.push_back(std::move(m));
  }
  return rows;
}

}  // namespace platform::sdl
