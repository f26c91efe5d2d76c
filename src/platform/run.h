// run.h — the run around the machine: the backend that shows it, the
// configuration of the run, its start and its end.
//
// Usage (main): platform::Configure(config); platform::Start(backend); run the program;
// platform::Finish(code) in every case. A backend implements Backend; the headless
// one does nothing but let time run, the window's and the page's present, pace
// and feed the keyboard (host::DeliverKey, host/machine.h). The run attaches
// itself to the machine (host::MachineHooks): at every refresh it writes the
// session's outputs, hands the backend the refresh and plays the input script;
// it echoes the text console to stdout and keeps it as the stop's message.
// The machine's own state is host::Machine; what is here is the run's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "host/keys.h"
#include "host/machine.h"
#include "platform/session/checkpoints.h"
#include "platform/session/config.h"
#include "platform/session/script.h"
#include "platform/session/state.h"

namespace platform {
using namespace ::host;

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool Live() const = 0;          // paced against the real clock, real key events
  virtual void Poll() {}                  // at the start of each refresh: the OS's events into DeliverKey
  virtual void Refresh(uint64_t tick) {}  // a refresh has begun: present, pace
  virtual void Shutdown(int code, std::string_view message) {}  // message: the stop's text, if any
  // A one-line message for the player ("State 3 saved", "Can't load ..."): a
  // live backend shows it over the picture for a few seconds.
  virtual void Notice(std::string_view line) {}
  // A restore's replay is under way, `done` of its `total` refreshes replayed,
  // which `progress` says for the player ("Loading state 3: 40% (Esc
  // cancels)", "Putting the game back: 90%"): called every kReplayLookTicks
  // refreshes of it. A live backend looks at its events here, so that closing
  // the window and Esc work, and shows the progress once the replay has taken
  // a moment.
  virtual void Replaying(std::string_view progress, uint64_t done, uint64_t total) {}
  // A restore's replay is done and play goes on live: `down` are the keys the
  // restored timeline has down (live/live_core.h Restored).
  virtual void Restored(const std::set<KeyCode>& down) {}
};

// Exit statuses of the run's own beside the program's: a display lost while
// the window was open, and an output of the run that could not be written.
inline constexpr int kDisplayLostStatus = 1;
inline constexpr int kOutputFailedStatus = 74;

void Configure(Config config);
// Starts the run on `backend`: the machine's clock set to the configured time
// of day, the session's outputs opened.
void Start(std::unique_ptr<Backend> backend);
Backend* CurrentBackend();
// Orderly end: key line back to the BIOS, stdout flushed, the backend shut down
// (shown the last message when the stop had one). Returns the code for main().
int Finish(int code);

// True from Start until Finish has shut the backend down.
bool Running();
// The run is a watch (Config::watch): a live backend keeps the player's keys
// from the program, and Esc leaves.
bool Watching();
// Once Finish has run: the session's end as the recording's last line gives
// it (where, how and the machine hash there), or nullopt when it leaves none.
const std::optional<ScriptEnd>& SessionEnd();
// The exit code of the stop under way (0 until Finish begins).
int StopCode();
// Ends the process at once, from any thread and any state, without unwinding
// and without the backend's teardown: stdout is flushed unless another thread
// is in the middle of writing it; the run's logs are whole to their last line,
// a video is finished first (AwaitVideo), and when a write of an output was
// held up or the video could not be finished the output is named and the code
// is kOutputFailedStatus instead of 0. For a stop that can't wait for the
// program (a lost display, a signal while a read or a write blocks).
[[noreturn]] void AbandonRun(int code);
// For a stop that is slow to come (the watchdog's): waits while the run's
// video is finished with its frames so far, as long as its encoder gets on.
// True when there was one and it is finished: the rest of the end may go on.
bool AwaitVideo();
// For the same stop when it came during a restore's replay (a load given up,
// the game put back): waits while the replay gets on, a refresh at least every
// kStopGraceMs, up to kRestoreWaitMs in all. True when it waited: the rest of
// the end may go on.
inline constexpr int kRestoreWaitMs = 30000;
bool AwaitRestore();

// An orderly stop asked for from outside (window closed, SIGINT, SIGTERM): the
// start of the next refresh ends the program with exit code 0, and the
// recording's end line says `how`. Safe in a signal handler.
void RequestQuit(Ending how = Ending::Signal);
// A stop has been asked for and the program has not reached it yet (a backend
// holding the machine, paused, lets go then).
bool QuitRequested();

// ---- save states (platform/session/state.h) ----
//
// The run keeps every key event the machine has been given (the timeline). A
// save is the timeline up to the refresh under way; a load runs the program
// again on the state's timeline: the run throws ProcessRestart from inside a
// refresh, the loop that runs the program (program.h) catches it and calls
// RestartRun, which powers the machine on afresh; the loop then puts the
// program's memory and the machine back from the latest checkpoint on the
// state's way (below), or resets the program to run it from power-on, and the
// run replays the rest flat out to the state's end, checks its hashes and goes
// on live. A state whose hashes do not come out, a checkpoint that does not
// give back what it kept, or a replay that ends the program early, is refused
// and the old timeline is replayed the same way, so the game goes on as it
// was. A script with a state's end mark is checked at that refresh too: on the
// command line a mismatch ends the run with exit status 2.

// Thrown from inside a host wait: the program must start again (RestartRun).
struct ProcessRestart {};

// The session as a save state ending at the refresh under way.
std::string CurrentState();
// The machine hash as the refresh under way began, before its keys: what a
// state's or a shared run's check at this refresh compares. nullopt once a
// key of this refresh has come in, or when the loop gave no hasher.
std::optional<uint64_t> MachineHashAtRefreshStart();
// F5: the session into a new slot; the notice says which, or why not.
void QuickSave();
// F9: loads the newest slot.
void QuickLoad();
// The window's menu: every slot, newest first, each with the reason a load of
// it would be refused at once ("" when it would start); and a load of one.
struct CheckedSlot {
  SavedSlot slot;
  std::string refused;
};
std::vector<CheckedSlot> CheckedStateSlots();
void LoadStateSlot(const SavedSlot& slot);
// The rewind let go of (live/live_core.h): the program restarts at the end
// of this refresh and replays the timeline before refresh `tick` flat out,
// from the latest checkpoint before it (checked on its machine hash, Resumed),
// to `tick`, checked against `hash`, the PictureHash kept there; the timeline
// after it is dropped, and the outputs describe the kept one. `line` is the
// timeline the refresh was on: the one under way, or one a load left
// (session/timelines.h), which the run then goes on on as a load would,
// keeping the one under way for an undo. A line no longer kept leaves the run
// alone.
void RewindTo(uint64_t tick, uint64_t hash, uint64_t line);
// The timeline under way, and whether a rewind can go back to `line`.
uint64_t TimelineLine();
bool CanRewindInto(uint64_t line);
// Undo load: back to the timeline the last load replaced, at the refresh it
// was replaced at, as a load of it (so the outputs describe it again, and
// the timeline left is kept in turn: an undo undoes an undo). Returns the
// notice of a refusal at once ("No load to undo"), "" when it goes ahead.
bool CanUndoLoad();
std::string UndoLoad();
// Loads a state from a file or from its text (the page's upload), named in
// the notices. A state that is refused at once (unreadable, not a state,
// another version or data set) leaves the run alone; else the program
// restarts at the end of this refresh. Returns the notice.
std::string LoadStateFile(const std::string& path);
std::string LoadStateText(const std::string& text, const std::string& name);
// How often a restore's replay looks up from its work (Backend::Replaying):
// a few hundredths of a second of the fastest replay, a few milliseconds of play.
inline constexpr uint64_t kReplayLookTicks = 4096;
// Esc while a load or a rewind replays: it is given up at once and the game
// put back as it was, as for a refused load ("Load of state 3 cancelled"). A
// stop asked for then (the window closed, a signal) gives it up the same way
// and ends the run once the game is back, so that the outputs describe the
// session as it was; a second one ends it at once. Nothing to give up (no
// load, or the game being put back) leaves the run alone.
void CancelLoad();
// A load waits for the program to leave the refresh: a backend holding the
// machine (paused) lets go then.
bool RestartPending();
// After ProcessRestart (or a ProcessExit while a load replays): powers the
// machine on afresh for the timeline to replay. False: nothing to restart, the
// exit stands.
bool RestartRun();
// After a ProcessExit with `code`: true when the exit came from a load's
// replay and the old timeline now replays instead; false when it stands
// (`code` becomes 2 for a state of the command line that ended early).
bool RestartAfterExit(int& code);

// ---- checkpoints (platform/session/checkpoints.h) ----
//
// At the program's resume points the run keeps checkpoints of its timeline, so
// that a restore goes on from the latest one its timeline passes through and
// replays only the stretch after it. The loop that runs the program (program.h)
// gives the run a way to copy the program's memory (nullptr where it can't be
// kept), and after RestartRun asks where the program goes on.
using SaveProgramCopy = std::shared_ptr<const ProgramCopy> (*)();
void SetProgramSaver(SaveProgramCopy save);
// The same loop gives the machine hash (the machine and the program's memory,
// machine_hash.h): a state saved keeps it, and a state loaded is checked on it.
void SetMachineHasher(uint64_t (*hasher)());
// After RestartRun: the checkpoint the program goes on from, once its memory is
// put back and then the machine (RestoreMachine); nullptr: from power-on. The
// run's timeline, script position and outputs already stand as they did there.
std::shared_ptr<const Checkpoint> TakeResume();
// Once the program's memory and the machine are back from TakeResume's
// checkpoint, before the program goes on: the machine hash of what was put
// back must be the one the checkpoint kept of the run. Else the checkpoint is
// dropped and the restore refused as one whose end comes out otherwise
// (ProcessRestart, the old timeline back, or exit status 2 with none).
void Resumed();
// For tests and benchmarks: the checkpoints kept, and the refresh the last
// restore replayed from (a checkpoint's; 0: from power-on).
const Checkpoints& KeptCheckpoints();
uint64_t LastRestoreStart();

}  // namespace platform
