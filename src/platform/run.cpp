// The run around the machine: the backend, the input script's playback, the
// session's outputs, the stdout echo of the text console, the stop, saving
// states and keeping checkpoints. Loads and rewinds are restore.cpp's; the
// run's state, one value for both, is run_state.h's.
#include "platform/run.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

#include "platform/files.h"
#include "platform/picture/screenshot.h"
#include "platform/run_state.h"
#include "platform/session/records.h"
#include "platform/session/session.h"
#include "platform/session/slot_picture.h"
#include "platform/session/state.h"
#include "platform/signals.h"
#include "platform/testing.h"

namespace platform {
using namespace ::host;
namespace {

inline constexpr uint64_t kNoInputLimitTicks = 42052;  // ten minutes of refreshes

// 0, or 1 + the Ending of the stop asked for from outside.
volatile std::sig_atomic_t quitRequested = 0;
std::atomic<bool> running = false;  // from Start until Finish is done
std::atomic<int> stopCode = 0;      // the code of the stop under way
// Refreshes replayed flat out so far, read by the stop's watchdog (AwaitRestore).
std::atomic<uint64_t> replayedRefreshes{0};

SaveProgramCopy saveProgram = nullptr;

}  // namespace

namespace run_detail {

RunState runState;
uint64_t (*machineHasher)() = nullptr;

const std::string& Fingerprint() {
  if (dataFingerprint.empty() || fingerprinted != dataFiles) {
    dataFingerprint = DataLine(config.dataDir, dataFiles);
    fingerprinted = dataFiles;
  }
  return dataFingerprint;
}

void Notice(const std::string& line) {
  if (backend) backend->Notice(line);
}

Script CurrentTimeline() {
  Script s;
  s.clock = startClock;
  s.language = MenuLanguage();
  const uint64_t now = Tick();
  for (const ScriptAction& a : timeline.events)
    if (a.tick < now) s.actions.push_back(a);
  for (const ScriptAction& a : config.script.actions)
    if (a.tick >= now) s.actions.push_back(a);
  s.shotFiles = config.script.shotFiles;
  s.endTick = std::max(now, config.script.endTick);
  s.end = config.script.end;
  s.state = StateMark{ProgramVersion(), Fingerprint(), {}, now, PictureHash(), std::nullopt};
  return s;
}

}  // namespace run_detail

using namespace run_detail;

namespace {

size_t EchoPosition() { return echoAt != std::string::npos ? echoAt : echoed.size(); }

bool Headless() { return !backend || !backend->Live(); }

// The script is over once its last action has run and its last tick has come.
bool ScriptExhausted() { return nextAction >= config.script.actions.size() && Tick() >= config.script.endTick; }

// Headless the input running out ends the run; live the player takes over,
// unless the script is a recording of a session that ended so.
bool InputMayEnd() {
  return Headless() || config.watch || (config.script.end && config.script.end->how == Ending::Input);
}

[[noreturn]] void InputEnded() {
  std::fprintf(stderr, "input ended at tick %llu\n", static_cast<unsigned long long>(Tick()));
  ending = Ending::Input;
  Exit(3);
}

// A stop asked for from outside, or the one a recording ends with: taken at
// the start of a refresh, once its events are in, so that the recording's
// end names a point its replay comes to exactly.
void StopIfAsked(uint64_t tick) {
  std::optional<Ending> how;
  if (quitRequested) how = static_cast<Ending>(quitRequested - 1);
  if (how && Cancellable()) {
    // A load under way is given up first, so that the outputs end with the game as it was.
    quitRequested = 0;
    quitWhenBack = how;
    GiveUpReplay();
  }
  if (cancelAsked) {
    if (Cancellable()) GiveUpReplay();
    cancelAsked = false;
  }
  const std::optional<ScriptEnd>& end = config.script.end;
  if (!how && end && FromOutside(end->how) && tick >= end->tick) how = end->how;
  if (!how) return;
  quitRequested = 0;
  stopAsked = true;
  ending = *how;
  Exit(0);
}

// After writing to stdout. A reader that went away (a closed pipe, a terminal
// that hung up) ends the run as a stop asked for from outside would; any other
// failure is an output that failed.
void CheckStdout() {
  if (stdoutGone || !std::ferror(stdout)) return;
  stdoutGone = true;
  if (errno == EPIPE || (errno == EIO && stdoutTerminal))
    RequestQuit(Ending::Stdout);
  else
    session::OutputFailed("standard output", errno);
}

void PutStdout(std::string_view text) {
  if (fastForward && echoAt != std::string::npos) {
    // What the old timeline echoed already is not written again; from where
    // the replay parts from it, the rest is.
    const std::string_view there = std::string_view(echoed).substr(std::min(echoAt, echoed.size()));
    size_t same = 0;
    while (same < text.size() && same < there.size() && text[same] == there[same]) ++same;
    if (same == text.size()) {
      echoAt += same;
      return;
    }
    echoAt = std::string::npos;
    text.remove_prefix(same);
  }
  if (stdoutGone) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  echoed.append(text);
  CheckStdout();
}

void FlushStdout() {
  if (stdoutGone) return;
  std::fflush(stdout);
  CheckStdout();
}

void EndStdoutLine() {
  if (stdoutLineOpen) {
    PutStdout("\n");
    stdoutLineOpen = false;
  }
}

void RunScriptActions() {
  const uint64_t tick = Tick();
  while (nextAction < config.script.actions.size() && config.script.actions[nextAction].tick <= tick) {
    const ScriptAction& a = config.script.actions[nextAction++];
    if (a.kind == ScriptAction::Shot) {
      session::Shot(config.script.shotFiles[a.shot]);
    } else {
      DeliverKey(a.key, a.kind == ScriptAction::KeyDown, a.character, a.repeat);
    }
  }
}

class Run final : public MachineHooks {
 public:
  void RefreshBegins(uint64_t tick) override {
    if (fastForward) replayedRefreshes.fetch_add(1, std::memory_order_relaxed);
    if (replay && tick >= replay->mark.endTick) FinishReplay();
    if (replay && fastForward && backend && ++replayLook >= kReplayLookTicks) {
      replayLook = 0;
      const uint64_t from = std::min(lastRestoreStart, replay->mark.endTick);
      const uint64_t done = tick - std::min(tick, from), total = replay->mark.endTick - from;
      backend->Replaying(ReplayProgress(done, total), done, total);
    }
    session::OnRefresh(tick);
    AtRefresh(tick, fastForward);  // the hall of fame's look at the game
    if (backend && !fastForward) backend->Refresh(tick);
    // The backend's events are handed over here and nowhere else: a recording
    // keeps only an event's tick, and a replay delivers a tick's events at its
    // first host call, which is this one. Delivered at any later call, a key
    // pressed and released within one refresh could be seen down live and never
    // in the replay. A live backend sleeps in Refresh until the refresh is due,
    // so what arrived meanwhile is delivered as soon as before; only an event
    // that arrives during the tick's own work waits for the next refresh.
    RunScriptActions();
    if (backend && !fastForward) backend->Poll();
    Pump();
    StopIfAsked(tick);
    if (pendingLoad) throw ProcessRestart{};
    // A watch ends as soon as the script has nothing more to play (a state
    // once its end is checked), not after the ten minutes a run that waits
    // without reading is given.
    if (config.watch && !replay && ScriptExhausted()) InputEnded();
    if (InputMayEnd() && ScriptExhausted() && tick - lastInputTick >= kNoInputLimitTicks) InputEnded();
  }

  // Script events that are due. A requested stop waits for the next
  // refresh's start (StopIfAsked), at most a refresh away.
  void Pump() override {
    // A state that ends at tick 0 is checked at the first host call.
    if (replay && Tick() >= replay->mark.endTick) FinishReplay();
    RunScriptActions();
  }

  // Headless, a key read that waits on an exhausted script ends the run.
  void WaitingForKey() override {
    if (InputMayEnd() && ScriptExhausted()) InputEnded();
  }

  void KeyDelivered(KeyCode key, bool down, int character, bool repeat) override {
    lastInputTick = Tick();
    ScriptAction a;
    a.tick = Tick();
    a.kind = down ? ScriptAction::KeyDown : ScriptAction::KeyUp;
    a.key = key;
    a.character = character;
    a.repeat = repeat;
    timeline.Add(a);
    session::OnKey(key, down, character, repeat);
  }

  // A checkpoint, when one is due and the program and the outputs can be kept
  // here.
  void AtResumePoint(ResumePoint where) override {
    if (!saveProgram || !checkpoints.Due(Tick())) return;
    const std::optional<OutputsMark> outputs = session::Mark();
    if (!outputs) return;
    std::shared_ptr<const ProgramCopy> program = saveProgram();
    if (!program) return;
    auto c = std::make_shared<Checkpoint>();
    c->where = where;
    c->tick = Tick();
    c->machine = GetMachine();
    c->program = std::move(program);
    // Of the run as it is, not of the copies: a restore that puts back
    // anything else is found out (Resumed).
    if (machineHasher) c->machineHash = machineHasher();
    c->clock = startClock;
    c->language = MenuLanguage();
    c->events = timeline.events.size();
    c->eventsHash = timeline.hash;
    c->lastInputTick = lastInputTick;
    c->stopMessage = stopMessage;
    c->echoBytes = EchoPosition();
    c->echoLineOpen = stdoutLineOpen;
    c->dataFiles = dataFiles;
    c->outputs = *outputs;
    checkpoints.Add(std::move(c));
  }

  void ConsoleClear() override {
    EndStdoutLine();
    stopMessage.clear();
  }

  void ConsoleWrite(std::string_view utf8) override {
    PutStdout(utf8);
    stopMessage += utf8;
    if (!utf8.empty()) stdoutLineOpen = true;
  }

  void ConsoleNewLine() override {
    PutStdout("\n");
    FlushStdout();
    stdoutLineOpen = false;
    stopMessage += '\n';
  }

  std::string DataDirectory() const override { return config.dataDir; }

  void DataFileNamed(std::string_view name) override {
    if (std::find(dataFiles.begin(), dataFiles.end(), name) == dataFiles.end()) dataFiles.emplace_back(name);
  }
  std::FILE* OpenDataFile(const std::string& path) const override { return OpenStream(path, "r"); }
};

Run run;

}  // namespace

MachineHooks& run_detail::RunHooks() { return run; }

void Configure(Config c) {
  config = std::move(c);
  SetMachineHooks(&run);
}

void Start(std::unique_ptr<Backend> b) {
  SetMachineHooks(&run);
  // A run starts afresh but for its configuration.
  Config kept = std::move(config);
  runState = RunState{};
  config = std::move(kept);
  startClock = config.clock.value_or(TimeOfDay{0, 0, 0, 0});
  SetTimeOfDayAtStart(startClock);
  SetMenuLanguage(config.language.value_or(0));
  timeline.events.reserve(config.script.actions.size());
  if (config.script.state)
    replay = Replay{*config.script.state, config.stateName, std::nullopt,
                    config.fastForward ? "Loaded " + config.stateName : ""};
  fastForward = replay && config.fastForward;
  backend = std::move(b);
  stopCode = 0;
  running = true;
  stdoutTerminal = isatty(STDOUT_FILENO) != 0;
  session::Begin(config);
}

Backend* CurrentBackend() { return backend.get(); }

int Finish(int code) {
  // The end's machine hash is taken as the program left the machine, before
  // the key line goes back to the BIOS.
  sessionEnd.reset();
  if (running && !endUnrecorded)
    sessionEnd = ScriptEnd{Tick(), ending.value_or(Ending::Quit),
                           machineHasher ? std::optional<uint64_t>(machineHasher()) : std::nullopt};
  SetKeyVector(nullptr);
  EndStdoutLine();
  FlushStdout();
  // An output that failed makes an otherwise orderly end a failure; a run-time
  // error keeps its own number.
  if (!session::End(sessionEnd) && (code == 0 || code == 3)) code = kOutputFailedStatus;
  stopCode = code;
  if (backend) {
    backend->Shutdown(code, stopMessage);
    backend.reset();
  }
  running = false;
  return code;
}

bool Running() { return running; }

bool Watching() { return config.watch; }

const std::optional<ScriptEnd>& SessionEnd() { return sessionEnd; }

void AbandonRun(int code) {
  if (TryLockStream(stdout)) {
    std::fflush(stdout);
    UnlockStream(stdout);
  }
  // An output that never took its line makes the end a failed output.
  if (session::Abandon() && (code == 0 || code == 3)) code = kOutputFailedStatus;
  std::_Exit(code);
}

bool AwaitVideo() { return session::AwaitVideo(); }

bool AwaitRestore() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(kRestoreWaitMs);
  bool waited = false;
  for (uint64_t seen = replayedRefreshes.load(); Clock::now() < until; waited = true) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kStopGraceMs));
    const uint64_t now = replayedRefreshes.load();
    if (now == seen) break;
    seen = now;
  }
  return waited;
}

int StopCode() { return stopCode; }

void RequestQuit(Ending how) { quitRequested = 1 + static_cast<int>(how); }
bool QuitRequested() { return quitRequested != 0; }

std::optional<uint64_t> MachineHashAtRefreshStart() {
  // Once a key of this refresh has come in, the machine is past that point.
  if (!machineHasher || (!timeline.events.empty() && timeline.events.back().tick >= Tick())) return std::nullopt;
  return machineHasher();
}

std::string CurrentState() {
  const Script s = CurrentTimeline();
  std::vector<ScriptAction> events;
  for (const ScriptAction& a : timeline.events)
    if (a.tick < s.state->endTick) events.push_back(a);
  // A load checks the machine as it is at the start of the state's refresh,
  // before that refresh's keys: once one has come in, the state keeps the
  // picture's hash alone.
  return FormatState(startClock, MenuLanguage(), events, s.state->endTick, s.state->hash, Fingerprint(),
                     MachineHashAtRefreshStart());
}

void QuickSave() {
  // A state no load would take is not written.
  if (Tick() > kMaxStateTicks) {
    Notice("Can't save the state: this session is past a day of play, longer than a state may be");
    return;
  }
  std::string why;
  const std::filesystem::path folder = StatesDirectory();
  const std::optional<SavedSlot> slot = SaveStateSlot(folder, CurrentState(), &why);
  if (!slot) std::fprintf(stderr, "quorvane: can't save the state in %s: %s\n", PathText(folder).c_str(), why.c_str());
  // The slot is whole without its picture: a picture that can't be kept is told on stderr only.
  if (slot)
    if (const std::string no = KeepSlotPicture(*slot); !no.empty())
      std::fprintf(stderr, "quorvane: can't keep the picture of state %d: %s\n", slot->number, no.c_str());
  Notice(slot ? "State " + std::to_string(slot->number) + " saved" : "Can't save the state: " + why);
}

void SetProgramSaver(SaveProgramCopy save) { saveProgram = save; }

void SetMachineHasher(uint64_t (*hasher)()) { machineHasher = hasher; }

void ResetRun() {
  runState = RunState{};
  quitRequested = 0;
}

}  // namespace platform
