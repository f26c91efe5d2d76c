// hall_rows.h — the hall of fame's folder (platform/session/records.h) as
// the window's menu lists it (platform/live/hall_menu.h): each game's row with
// its local date, its footer, and every file the hall refused with the reason.
#pragma once

#include <vector>

#include "platform/live/hall_menu.h"

namespace platform::sdl {

std::vector<MenuRecord> HallOfFameRows();

}  // namespace platform::sdl
