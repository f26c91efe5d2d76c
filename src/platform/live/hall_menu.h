// hall_menu.h — the hall of fame's screens of the window's menu: the games
// kept, each kind best first, a file the hall refused marked with its reason;
// and one game, with Watch (its recording played in a window of its own),
// Export (its file copied to the screenshots' folder), Delete (which a second
// Enter confirms) and Back. A refused file has Export, Delete and Back.
//
// Usage: the menu (menu.h) holds one HallMenu and hands it its cursor while
// the hall's screen is open:
//   hall.SetSource(rows);  // read each time the screen opens (sdl/hall_rows.h)
//   hall.Open();  rows = hall.Rows();  picture = hall.Picture(cursor, armed, language);
//   switch (hall.Choose(cursor, armed, &file)) { Stay, Back (to the main screen), Delete, Watch, Export (file) }
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct MenuPicture;

// A game of the hall as the menu lists it.
struct MenuRecord {
  std::filesystem::path file;
  std::string row;      // "10 growth  2840  level 1  2027-01-04 06:38"
  std::string detail;   // the footer: its length of play, how it ended, its splits
  std::string refused;  // why the hall refused the file; "" for a game
};

class HallMenu {
 public:
  using Source = std::function<std::vector<MenuRecord>()>;
  void SetSource(Source source) { source_ = std::move(source); }
  void Open();
  int Rows() const;
  enum class Step : uint8_t { Stay, Back, Delete, Watch, Export };
  // Enter on the row under `cursor`; `armed` is the menu's "Delete once".
  Step Choose(int& cursor, bool& armed, std::filesystem::path* file);
  // Esc: true when it leaves the hall for the main screen.
  bool Back(int& cursor);
  MenuPicture Picture(int cursor, bool armed, uint8_t language) const;

 private:
  enum class Row : uint8_t { Watch, Export, Delete, Back };
  std::vector<Row> EntryRows() const;

  Source source_;
  std::vector<MenuRecord> list_;
  bool inEntry_ = false;
  int entry_ = 0;
};

// The notice a watch opens with: how the player leaves it.
const char* WatchHint(uint8_t language);

}  // namespace platform
