#include "program.h"

#include "game/menu.h"
#include "gfx/screen.h"
#include "platform/run.h"

int RunProgramLoop() {
  while (true) {
    gfx::InitGraphics();
    try {
      game::RunProgram();
    } catch (const host::ProcessExit& stop) {
      int code = stop.code;
      if (!host::RestartAfterExit(code)) return code;
    } catch (const host::ProcessRestart&) {
      host::RestartRun();
    }
    game::ResetProgram();
  }
}
