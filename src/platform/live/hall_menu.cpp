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

int HallMenu::Rows() const { return inEntry_ ? 2 : static_cast<int>(list_.size()) + 1; }

HallMenu::Step HallMenu::Choose(int& cursor, bool& armed, std::filesystem::path* file) {
  if (!inEntry_) {
    if (cursor >= static_cast<int>(list_.size())) return Step::Back;
    inEntry_ = true;
    entry_ = cursor;
    cursor = 0;
    armed = false;
    return Step::Stay;
  }
  if (cursor == 0 && !armed) {
    armed = true;
    return Step::Stay;
  }
  const bool gone = cursor == 0;
  if (gone) {
    *file = list_[static_cast<size_t>(entry_)].file;
    list_.erase(list_.begin() + entry_);
  }
  inEntry_ = false;
  armed = false;
  cursor = std::min(entry_, static_cast<int>(list_.size()));
  return gone ? Step::Delete : Step::Stay;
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
  const std::string refusedMark = Say(language, "(refused)", "(hyl\x84tty)");
  auto row = [&](const MenuRecord& m) { return m.refused.empty() ? m.row : m.row + "  " + refusedMark; };
  if (!inEntry_) {
    p.title = Say(language, "Hall of fame", "Parhaat pelit");
    for (const MenuRecord& m : list_) p.rows.push_back(row(m));
    p.rows.push_back(Say(language, "Back", "Takaisin"));
    if (list_.empty()) {
      p.footer = Say(language, "No games kept yet", "Ei viel\x84 pelej\x84");
    } else if (cursor < static_cast<int>(list_.size())) {
      const MenuRecord& m = list_[static_cast<size_t>(cursor)];
      p.footer = m.refused.empty() ? m.detail : Say(language, "Refused: ", "Hyl\x84tty: ") + m.refused;
    }
    return p;
  }
  const MenuRecord& m = list_[static_cast<size_t>(entry_)];
  p.title = row(m);
  p.rows = {armed ? Say(language, "Delete: Enter again", "Poista: Enter uudelleen") : Say(language, "Delete", "Poista"),
            Say(language, "Back", "Takaisin")};
  p.footer = m.refused.empty() ? m.detail : Say(language, "Refused: ", "Hyl\x84tty: ") + m.refused;
  return p;
}

}  // namespace platform
