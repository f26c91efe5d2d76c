// Placeholder until the menus land.
#include "game/menu.h"

#include "host/host.h"

namespace game {
void RunProgram() {
  host::TextSetColor(11);
  host::TextWrite("Quorvane Start up");
  host::TextNewLine();
  host::Exit(0);
}
}  // namespace game
