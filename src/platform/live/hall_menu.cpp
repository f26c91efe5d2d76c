/*
 * Runs a two-level menu: the list of games, and the actions for one of them. inEntry_ tells which
 * level is open and entry_ which game it shows, while the cursor and the armed flag belong to the
 * caller and are adjusted through references. Open must come first, as it takes the snapshot that
 * the other methods index. Choose touches no file itself: it hands the caller a step and a path to
 * act on.
 */
#include "platform/live/hall_menu.h"

#include <algorithm>
#include <utility>

#include "platform/live/menu.h"

namespace platform {
using namespace ::host;

namespace {

// English then Finnish, in code page 437 (84h ä).
const char* Say(uint8_t language, const char* en, const char* fi) { return language == 1 ? en : fi; }

}  // namespace

void HallMenu::Open() {
  list_ = source_ ? source_() : std::vector<MenuRecord>{};
  inEntry_ = false;
  entry_ = 0;
}

// Rows, Choose and Picture all use this list, so a row's index means the same action in each.
std::vector<HallMenu::Row> HallMenu::EntryRows() const {
  // A refused file has no game to watch; it can still be taken away or deleted.
  if (!list_[static_cast<size_t>(entry_)].refused.empty()) return {Row::Export, Row::Delete, Row::Back};
  return {Row::Watch, Row::Export, Row::Delete, Row::Back};
}

int HallMenu::Rows() const {
  // The extra row is Back, so an empty list still has one row to choose.
  return inEntry_ ? static_cast<int>(EntryRows().size()) : static_cast<int>(list_.size()) + 1;
}

HallMenu::Step HallMenu::Choose(int& cursor, bool& armed, std::filesystem::path* file) {
  if (!inEntry_) {
    if (cursor >= static_cast<int>(list_.size())) return Step::Back;
    inEntry_ = true;
    entry_ = cursor;
    cursor = 0;
    armed = false;
    return Step::Stay;
  }
  const std::vector<Row> rows = EntryRows();
  const Row row = rows[static_cast<size_t>(std::clamp(cursor, 0, static_cast<int>(rows.size()) - 1))];
  // Enter on another row withdraws a first Enter on Delete.
  if (row != Row::Delete) armed = false;
  switch (row) {
    // Watch and Export return without clearing inEntry_, so the game's own screen stays open.
    case Row::Watch: *file = list_[static_cast<size_t>(entry_)].file; return Step::Watch;
    case Row::Export: *file = list_[static_cast<size_t>(entry_)].file; return Step::Export;
    case Row::Delete:
      if (!armed) {
        armed = true;
        return Step::Stay;
      }
      *file = list_[static_cast<size_t>(entry_)].file;
      // The path is copied out before the record goes; the list shrinks before the caller acts on
      // the step.
      list_.erase(list_.begin() + entry_);
      break;
    case Row::Back: break;
  }
  inEntry_ = false;
  armed = false;
  // After a delete the cursor lands on the next game. Deleting the last of three leaves entry_ 2
  // and size 2, which is the Back row.
  cursor = std::min(entry_, static_cast<int>(list_.size()));
  return row == Row::Delete ? Step::Delete : Step::Stay;
}

bool HallMenu::Back(int& cursor) {
  if (!inEntry_) return true;
  inEntry_ = false;
  cursor = entry_;
  return false;
}

MenuPicture HallMenu::Picture(int cursor, bool armed, uint8_t language) const {
  MenuPicture p;
  p.selected = cursor;
  // A hex escape swallows every hex digit after it, so a letter from a to f directly behind \x84
  // would need a split literal.
  const std::string refusedMark = Say(language, "(refused)", "(hyl\x84tty)");
  auto row = [&](const MenuRecord& m) { return m.refused.empty() ? m.row : m.row + "  " + refusedMark; };
  if (!inEntry_) {
    p.title = Say(language, "Hall of fame", "Parhaat pelit");
    for (const MenuRecord& m : list_) p.rows.push_back(row(m));
    p.rows.push_back(Say(language, "Back", "Takaisin"));
    if (list_.empty()) {
      // With games in the list and the cursor on Back, neither branch applies and the footer stays
      // as it was built.
      p.footer = Say(language, "No games kept yet", "Ei viel\x84 pelej\x84");
    } else if (cursor < static_cast<int>(list_.size())) {
      const MenuRecord& m = list_[static_cast<size_t>(cursor)];
      p.footer = m.refused.empty() ? m.detail : Say(language, "Refused: ", "Hyl\x84tty: ") + m.refused;
    }
    return p;
  }
  const MenuRecord& m = list_[static_cast<size_t>(entry_)];
  p.title = row(m);
  for (Row r : EntryRows()) switch (r) {
      case Row::Watch: p.rows.push_back(Say(language, "Watch", "Katso")); break;
      case Row::Export: p.rows.push_back(Say(language, "Export", "Vie tiedostoksi")); break;
      case Row::Delete:
        p.rows.push_back(armed ? Say(language, "Delete: Enter again", "Poista: Enter uudelleen")
                               : Say(language, "Delete", "Poista"));
        break;
      case Row::Back: p.rows.push_back(Say(language, "Back", "Takaisin")); break;
    }
  p.footer = m.refused.empty() ? m.detail : Say(language, "Refused: ", "Hyl\x84tty: ") + m.refused;
  return p;
}

const char* WatchHint(uint8_t language) {
  return Say(language, "Watching the recording: Esc leaves", "Tallenteen katselu: Esc lopettaa");
}

}  // namespace platform
