// run_state.h — inside the run (run.cpp, restore.cpp): the run's state as
// one value and the helpers the restore and the rest of the run share. Not for
// any other file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/machine.h"
#include "platform/run.h"
#include "platform/session/timelines.h"

namespace platform {
using namespace ::host;
namespace run_detail {

// The name a rewind's restore goes by in the notices.
inline constexpr std::string_view kRewound = "the rewound refresh";

// Every key event the machine has been given, in order, with the hash of them
// all that a checkpoint records (kept as they come, not worked out at every
// resume point).
struct Timeline {
  std::vector<ScriptAction> events;
  uint64_t hash = kNoEventsHash;
  void Add(const ScriptAction& a) {
    events.push_back(a);
    hash = MixEvent(hash, a);
  }
  void Clear() { *this = Timeline{}; }
};

// A state to run the program again on, from its start.
struct Restore {
  Script script;     // with its end mark
  std::string name;  // for the notices; "" for the old timeline put back
  std::optional<Script> fallback;
  std::string notice;     // shown once the replay has come out (a refusal's, for the old timeline)
  std::string file = "";  // the slot's file, which stderr names; "" for a state from no file
  std::optional<uint64_t> line = std::nullopt;  // the timeline it goes on on; none: the one under way
};

// The replay under way of a script with a state's end mark.
struct Replay {
  StateMark mark;
  std::string name;
  std::optional<Script> fallback;  // the timeline to put back when the state is refused
  std::string notice;
  std::string file = "";                        // as Restore's
  std::optional<uint64_t> line = std::nullopt;  // as Restore's
};

// The run's whole state, one value: a run starts from RunState{} (Start keeps
// only the configuration), and ResetRun is one assignment. What stays outside
// is what other threads and signal handlers touch (the atomics below) and the
// hooks the loop that runs the program sets once (SetProgramSaver,
// SetMachineHasher).
struct RunState {
  Config config;
  std::unique_ptr<Backend> backend;

  // ---- script playback and the end of input ----
  size_t nextAction = 0;
  uint64_t lastInputTick = 0;
  // How the session ended, for the recording's last line: set by the run's own
  // ends (a stop, the input run out); the program's exit otherwise. A refused
  // state's end is none a replay of the recording could come to: it has no line.
  std::optional<Ending> ending;
  bool endUnrecorded = false;
  std::optional<ScriptEnd> sessionEnd;  // Finish's, for SessionEnd

  // ---- stdout echo of the text console ----
  bool stdoutLineOpen = false;
  bool stdoutGone = false;      // a write failed: nothing more goes there
  bool stdoutTerminal = false;  // stdout was a terminal when the run began
  std::string stopMessage;      // text written since the last clear, for a message box
  // Everything written to stdout this session. A restore's fast replay goes
  // over text the old timeline has echoed already: while its text is what
  // stands there from `echoAt` on, nothing is written again, so that stdout
  // holds the kept timeline's text once, as a replay of its recording prints it.
  std::string echoed;
  size_t echoAt = std::string::npos;  // npos: not in a restore's replay, or it has parted from what was echoed

  // ---- the timeline and save states ----
  Timeline timeline;
  TimeOfDay startClock{0, 0, 0, 0};
  // The data files the program has asked for on this timeline, in the order it
  // first did: what a state of it depends on.
  std::vector<std::string> dataFiles;
  // state-data's text for them, read when a state is saved while they are these.
  std::vector<std::string> fingerprinted;
  std::string dataFingerprint;

  // ---- load, refusal and restart ----
  bool stopAsked = false;  // the exit under way is one asked for from outside
  std::optional<Restore> pendingLoad;
  std::optional<Replay> replay;
  bool fastForward = false;            // no presenting, no pacing, no live keys until the replay's end
  uint64_t replayLook = 0;             // refreshes of the replay since the backend last looked up
  bool cancelAsked = false;            // CancelLoad: the replay under way is given up at the next refresh
  std::optional<Ending> quitWhenBack;  // a stop asked for during a load: the run ends once the old game is back

  // ---- checkpoints ----
  Checkpoints checkpoints;
  std::shared_ptr<const Checkpoint> resumeFrom;
  std::shared_ptr<const Checkpoint> resumedFrom;  // TakeResume's, until Resumed has checked it
  uint64_t lastRestoreStart = 0;

  // The timelines left for another (a load's, an undo's): a way back to each.
  Timelines lines;
};
extern RunState runState;

// The fields under the names the run's code uses.
inline Config& config = runState.config;
inline std::unique_ptr<Backend>& backend = runState.backend;
inline size_t& nextAction = runState.nextAction;
inline uint64_t& lastInputTick = runState.lastInputTick;
inline std::optional<Ending>& ending = runState.ending;
inline bool& endUnrecorded = runState.endUnrecorded;
inline std::optional<ScriptEnd>& sessionEnd = runState.sessionEnd;
inline bool& stdoutLineOpen = runState.stdoutLineOpen;
inline bool& stdoutGone = runState.stdoutGone;
inline bool& stdoutTerminal = runState.stdoutTerminal;
inline std::string& stopMessage = runState.stopMessage;
inline std::string& echoed = runState.echoed;
inline size_t& echoAt = runState.echoAt;
inline Timeline& timeline = runState.timeline;
inline TimeOfDay& startClock = runState.startClock;
inline std::vector<std::string>& dataFiles = runState.dataFiles;
inline std::vector<std::string>& fingerprinted = runState.fingerprinted;
inline std::string& dataFingerprint = runState.dataFingerprint;
inline bool& stopAsked = runState.stopAsked;
inline std::optional<Restore>& pendingLoad = runState.pendingLoad;
inline std::optional<Replay>& replay = runState.replay;
inline bool& fastForward = runState.fastForward;
inline uint64_t& replayLook = runState.replayLook;
inline bool& cancelAsked = runState.cancelAsked;
inline std::optional<Ending>& quitWhenBack = runState.quitWhenBack;
inline Checkpoints& checkpoints = runState.checkpoints;
inline std::shared_ptr<const Checkpoint>& resumeFrom = runState.resumeFrom;
inline std::shared_ptr<const Checkpoint>& resumedFrom = runState.resumedFrom;
inline uint64_t& lastRestoreStart = runState.lastRestoreStart;
inline Timelines& lines = runState.lines;

// The loop's hook that gives the machine hash (SetMachineHasher).
extern uint64_t (*machineHasher)();

// run.cpp: the run's own hooks into the machine, a notice for the backend, the
// session as it stands to go back to (the timeline before this refresh, the
// input script's events from it on), and state-data's text for the data files
// opened so far.
MachineHooks& RunHooks();
void Notice(const std::string& line);
Script CurrentTimeline();
const std::string& Fingerprint();

// restore.cpp: the replay under way has reached its state's end (the hashes
// decide); a load that can be given up is under way; the line that says how
// far the replay has got; the load under way given up, the old timeline back.
void FinishReplay();
bool Cancellable();
std::string ReplayProgress(uint64_t done, uint64_t total);
[[noreturn]] void GiveUpReplay();

}  // namespace run_detail
}  // namespace platform
