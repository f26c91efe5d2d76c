#include "program.h"

#include <memory>
#include <utility>

#include "game/menu.h"
#include "game/play.h"
#include "game/score.h"
#include "game/state.h"
#include "gfx/screen.h"
#include "gfx/text.h"
#include "host/machine.h"
#include "machine_hash.h"
#include "platform/run.h"
#include "platform/session/records.h"
#include "platform/session/slot_picture.h"
#include "platform/testing.h"
#include "program_holds.h"

namespace {

// The program's memory as a checkpoint keeps it.
// Built in place: the memory is too big to pass through the stack.
struct KeptProgram final : platform::ProgramCopy {
  game::ProgramMemory memory = game::SaveProgram();
};

std::shared_ptr<const platform::ProgramCopy> SaveProgram() {
  // Not make_shared, whose value-initialisation would zero the whole memory
  // before the copy fills it.
  std::shared_ptr<const KeptProgram> kept(new KeptProgram);
  // The machine's heap accounting comes back with it only when the program's
  // own blocks are all the heap in use (no block of a routine under way).
  if (gfx::BlockBytes(kept->memory.gfx) != host::GetMachine().memoryInUse) return nullptr;
  return kept;
}

// What the hall of fame reads of a game: the screen shown, the frames the
// band's digits count, the level, the difficulty and the mode.
platform::GameView ReadGame() {
  platform::GameView v;
  using game::Screen;
  const Screen showing = game::Showing;
  if (showing == Screen::Intro || showing == Screen::Play)
    v.phase = platform::GameView::Phase::Playing;
  else if (showing == Screen::End)
    v.phase = platform::GameView::Phase::Ended;
  for (int k = 9; k >= 0; --k) v.frames = v.frames * 10 + game::ScoreDigits[k];
  // In play and after it the level counter is one past the level played; in
  // an intro it may not have moved on yet, so the level is left unknown there.
  if (showing != Screen::Intro) v.level = static_cast<int>(game::LevelNumber) - 1;
  v.difficulty = game::StartLength;
  v.collect = game::CollectMode;
  v.crashed = game::Crashed;
  return v;
}

}  // namespace

game::ProgramMemory& KeptProgramMemory(const platform::Checkpoint& kept) {
  return const_cast<KeptProgram&>(static_cast<const KeptProgram&>(*kept.program)).memory;
}

int RunProgramLoop() {
  platform::SetProgramSaver(&SaveProgram);
  platform::SetMachineHasher(static_cast<uint64_t (*)()>(&MachineHash));
  platform::SetSlotDescriber(&ProgramHolds);
  platform::SetGameReader(&ReadGame);
  std::shared_ptr<const platform::Checkpoint> from;
  while (true) {
    gfx::InitGraphics();
    try {
      if (from) {
        game::RestoreProgram(static_cast<const KeptProgram&>(*from->program).memory);
        host::RestoreMachine(from->machine);
        const host::ResumePoint where = from->where;
        from.reset();
        platform::Resumed();
        game::ResumeProgram(where);
      }
      game::RunProgram();
    } catch (const host::ProcessExit& stop) {
      int code = stop.code;
      if (!platform::RestartAfterExit(code)) return code;
    } catch (const platform::ProcessRestart&) {
      platform::RestartRun();
    }
    from = platform::TakeResume();
    // From a checkpoint, RestoreProgram assigns the whole memory back; only a
    // start from power-on needs it made afresh.
    if (!from) game::ResetProgram();
  }
}

int RunFromPowerOn(platform::Config config, std::unique_ptr<platform::Backend> backend) {
  platform::Finish(0);
  host::PowerCycle();
  platform::ResetRun();
  game::ResetProgram();
  platform::Configure(std::move(config));
  platform::Start(std::move(backend));
  return platform::Finish(RunProgramLoop());
}
