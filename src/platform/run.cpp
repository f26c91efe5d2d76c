// The run around the machine: the backend, the input script's playback, the
// session's outputs, the stdout echo of the text console and the stop.
#include "platform/run.h"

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
#include "platform/session/session.h"
#include "platform/session/state.h"
#include "platform/signals.h"
#include "platform/testing.h"

namespace host {
namespace {

inline constexpr uint64_t kNoInputLimitTicks = 42052;  // ten minutes of refreshes
// The name a rewind's restore goes by in the notices.
constexpr std::string_view kRewound = "the rewound refresh";

Config config;
std::unique_ptr<Backend> backend;

// ---- script playback and the end of input ----
size_t nextAction = 0;
uint64_t lastInputTick = 0;
// 0, or 1 + the Ending of the stop asked for from outside.
volatile std::sig_atomic_t quitRequested = 0;
std::atomic<bool> running = false;  // from Start until Finish is done
std::atomic<int> stopCode = 0;      // the code of the stop under way

// How the session ended, for the recording's last line: set by the run's own
// ends (a stop, the input run out); the program's exit otherwise. A refused
// state's end is none a replay of the recording could come to: it has no line.
std::optional<Ending> ending;
bool endUnrecorded = false;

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

size_t EchoPosition() { return echoAt != std::string::npos ? echoAt : echoed.size(); }

// ---- the timeline and save states ----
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
Timeline timeline;
TimeOfDay startClock{0, 0, 0, 0};
std::string dataFingerprint;  // of the data set, read when a state is first saved or loaded

const std::string& Fingerprint() {
  if (dataFingerprint.empty()) dataFingerprint = DataFingerprint(config.dataDir);
  return dataFingerprint;
}
bool stopAsked = false;  // the exit under way is one asked for from outside

// ---- checkpoints ----
Checkpoints checkpoints;
SaveProgramCopy saveProgram = nullptr;
uint64_t (*machineHasher)() = nullptr;  // SetMachineHasher
std::shared_ptr<const Checkpoint> resumeFrom;
uint64_t lastRestoreStart = 0;

// A state to run the program again on, from its start.
struct Restore {
  Script script;     // with its end mark
  std::string name;  // for the notices; "" for the old timeline put back
  std::optional<Script> fallback;
  std::string notice;     // shown once the replay has come out (a refusal's, for the old timeline)
  std::string file = "";  // the slot's file, which stderr names; "" for a state from no file
};
std::optional<Restore> pendingLoad;

// The replay under way of a script with a state's end mark.
struct Replay {
  StateMark mark;
  std::string name;
  std::optional<Script> fallback;  // the timeline to put back when the state is refused
  std::string notice;
  std::string file = "";  // as Restore's
};
std::optional<Replay> replay;
bool fastForward = false;  // no presenting, no pacing, no live keys until the replay's end
// Refreshes replayed flat out so far, read by the stop's watchdog (AwaitRestore).
std::atomic<uint64_t> replayedRefreshes{0};
uint64_t replayLook = 0;             // refreshes of the replay since the backend last looked up
bool cancelAsked = false;            // CancelLoad: the replay under way is given up at the next refresh
std::optional<Ending> quitWhenBack;  // a stop asked for during a load: the run ends once the old game is back

bool Headless() { return !backend || !backend->Live(); }

void Notice(const std::string& line) {
  if (backend) backend->Notice(line);
}

// A run begins with no timeline, no checkpoints and no restore under way.
void ForgetRestores() {
  timeline.Clear();
  checkpoints.Clear();
  resumeFrom.reset();
  lastRestoreStart = 0;
  pendingLoad.reset();
  replay.reset();
  stopAsked = false;
  cancelAsked = false;
  quitWhenBack.reset();
}

// A slot's load that failed in the running game (F9), on stderr in full with
// the slot's file, as the notice gives it by the slot's number (`notice` is
// "Can't load " and the state's name, then the reason). A state from no file
// (the page's) is told by its notice alone.
void TellLoadFailed(const std::string& notice, const std::string& name, const std::string& file) {
  if (file.empty()) return;
  const std::string head = "Can't load " + name;
  const std::string reason = notice.starts_with(head) ? notice.substr(head.size()) : ": " + notice;
  std::fprintf(stderr, "quorvane: can't load %s%s\n", file.c_str(), reason.c_str());
}

// A state refused after its replay began: the old timeline back, or, with none
// (the command line), the end of the run with status 2.
[[noreturn]] void Refuse(Replay r, const std::string& reason) {
  const std::string line = "Can't load " + r.name + ": " + reason;
  if (!r.fallback) {
    std::fprintf(stderr, "quorvane: %s\n", line.c_str());
    endUnrecorded = true;
    Exit(2);
  }
  TellLoadFailed(line, r.name, r.file);
  pendingLoad = Restore{std::move(*r.fallback), "", std::nullopt, line};
  throw ProcessRestart{};
}

// The keys the machine has down (their last event in the timeline is a
// down) but those the input script still to play holds on: its next event
// for them is a repeat or a release.
std::set<KeyCode> KeysDown() {
  std::set<KeyCode> down, scripts;
  for (const ScriptAction& a : timeline.events) {
    if (a.kind == ScriptAction::KeyDown) down.insert(a.key);
    if (a.kind == ScriptAction::KeyUp) down.erase(a.key);
  }
  for (size_t i = nextAction; i < config.script.actions.size(); ++i) {
    const ScriptAction& a = config.script.actions[i];
    if (a.kind != ScriptAction::Shot && scripts.insert(a.key).second && (a.kind == ScriptAction::KeyUp || a.repeat))
      down.erase(a.key);
  }
  return down;
}

// The replay has reached its state's end: the hash decides.
void FinishReplay() {
  Replay r = std::move(*replay);
  replay.reset();
  const bool restored = fastForward;
  fastForward = false;
  echoAt = std::string::npos;
  const uint64_t hash = PictureHash();
  if (hash != r.mark.hash) {
    char why[96];
    std::snprintf(why, sizeof why, "tick %llu comes out as %016llx, not %016llx",
                  static_cast<unsigned long long>(r.mark.endTick), static_cast<unsigned long long>(hash),
                  static_cast<unsigned long long>(r.mark.hash));
    if (r.name.empty()) r.name = "the input script's state";
    Refuse(std::move(r), why);
  }
  if (r.mark.machine && machineHasher) {
    if (const uint64_t machine = machineHasher(); machine != *r.mark.machine) {
      char why[112];
      std::snprintf(why, sizeof why, "the machine at tick %llu comes out as %016llx, not %016llx",
                    static_cast<unsigned long long>(r.mark.endTick), static_cast<unsigned long long>(machine),
                    static_cast<unsigned long long>(*r.mark.machine));
      if (r.name.empty()) r.name = "the input script's state";
      Refuse(std::move(r), why);
    }
  }
  if (restored && backend) backend->Restored(KeysDown());
  if (!r.notice.empty()) Notice(r.notice);
  if (const std::optional<Ending> how = std::exchange(quitWhenBack, std::nullopt)) RequestQuit(*how);
}

// A load that can be given up (one with a game to put back) under way.
bool Cancellable() { return replay && replay->fallback && fastForward; }

// The line that says how far the replay under way has got.
std::string ReplayProgress(uint64_t done, uint64_t total) {
  const uint64_t percent = total ? std::min(done, total) * 100 / total : 100;
  std::string line = replay->name.empty()       ? "Putting the game back"
                     : replay->name == kRewound ? "Rewinding"
                                                : "Loading " + replay->name;
  line += ": " + std::to_string(percent) + "%";
  if (Cancellable()) line += " (Esc cancels)";
  return line;
}

// The load under way given up: the old timeline back, as for a refusal.
[[noreturn]] void GiveUpReplay() {
  Replay r = std::move(*replay);
  replay.reset();
  cancelAsked = false;
  const std::string line = r.name == kRewound ? "Rewind cancelled" : "Load of " + r.name + " cancelled";
  pendingLoad = Restore{std::move(*r.fallback), "", std::nullopt, line};
  throw ProcessRestart{};
}

// The session as it stands, to go back to if a load is refused: the timeline
// before this refresh, the input script's events from it on.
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
  s.state = StateMark{ProgramVersion(), Fingerprint(), now, PictureHash()};
  return s;
}

// The script is over once its last action has run and its last tick has come.
bool ScriptExhausted() { return nextAction >= config.script.actions.size() && Tick() >= config.script.endTick; }

// Headless the input running out ends the run; live the player takes over,
// unless the script is a recording of a session that ended so.
bool InputMayEnd() { return Headless() || (config.script.end && config.script.end->how == Ending::Input); }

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
    c->clock = startClock;
    c->language = MenuLanguage();
    c->events = timeline.events.size();
    c->eventsHash = timeline.hash;
    c->lastInputTick = lastInputTick;
    c->stopMessage = stopMessage;
    c->echoBytes = EchoPosition();
    c->echoLineOpen = stdoutLineOpen;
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
};

Run run;

}  // namespace

void Configure(Config c) {
  config = std::move(c);
  SetMachineHooks(&run);
}

void Start(std::unique_ptr<Backend> b) {
  SetMachineHooks(&run);
  startClock = config.clock.value_or(TimeOfDay{0, 0, 0, 0});
  SetTimeOfDayAtStart(startClock);
  SetMenuLanguage(config.language.value_or(0));
  ForgetRestores();
  timeline.events.reserve(config.script.actions.size());
  ending.reset();
  endUnrecorded = false;
  echoed.clear();
  echoAt = std::string::npos;
  dataFingerprint.clear();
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
  SetKeyVector(nullptr);
  EndStdoutLine();
  FlushStdout();
  // An output that failed makes an otherwise orderly end a failure; a run-time
  // error keeps its own number.
  std::optional<ScriptEnd> end;
  if (running && !endUnrecorded) end = ScriptEnd{Tick(), ending.value_or(Ending::Quit)};
  if (!session::End(end) && (code == 0 || code == 3)) code = kOutputFailedStatus;
  stopCode = code;
  if (backend) {
    backend->Shutdown(code, stopMessage);
    backend.reset();
  }
  running = false;
  return code;
}

bool Running() { return running; }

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

std::string CurrentState() {
  const Script s = CurrentTimeline();
  std::vector<ScriptAction> events;
  for (const ScriptAction& a : timeline.events)
    if (a.tick < s.state->endTick) events.push_back(a);
  // A load checks the machine as it is at the start of the state's refresh,
  // before that refresh's keys: once one has come in, the machine is past
  // that point and the state keeps the picture's hash alone.
  std::optional<uint64_t> machine;
  if (machineHasher && (timeline.events.empty() || timeline.events.back().tick < s.state->endTick))
    machine = machineHasher();
  return FormatState(startClock, MenuLanguage(), events, s.state->endTick, s.state->hash, Fingerprint(), machine);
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
  Notice(slot ? "State " + std::to_string(slot->number) + " saved" : "Can't save the state: " + why);
}

namespace {

std::string Load(const std::string& text, const std::string& name, const std::string& done,
                 const std::string& file = "") {
  Script s;
  try {
    s = ParseScript(text, name);
  } catch (const ScriptError& e) {
    return "Can't load " + std::string(e.what());
  }
  if (const std::string why = CheckState(s, config.dataDir); !why.empty()) return "Can't load " + name + ": " + why;
  const std::string notice =
      s.state->machine ? done : done + ", checked on its picture alone (it keeps no machine hash)";
  pendingLoad = Restore{std::move(s), name, CurrentTimeline(), notice, file};
  return "";
}

}  // namespace

std::string LoadStateText(const std::string& text, const std::string& name) {
  std::string notice = Load(text, name, "Loaded " + name);
  if (!notice.empty()) Notice(notice);
  return notice;
}

std::string LoadStateFile(const std::string& path) {
  const std::string name = PathText(PathOf(path).filename());
  std::string text, why;
  std::string notice = (why = ReadScriptFile(path, &text, true)).empty() ? Load(text, name, "Loaded " + name)
                                                                         : "Can't load " + name + ": " + why;
  if (!notice.empty()) Notice(notice);
  return notice;
}

void QuickLoad() {
  const std::filesystem::path folder = StatesDirectory();
  const std::optional<SavedSlot> slot = NewestStateSlot(folder);
  if (!slot) {
    std::fprintf(stderr, "quorvane: no saved state to load in %s\n", PathText(folder).c_str());
    Notice("No saved state to load");
    return;
  }
  LoadStateSlot(*slot);
}

void LoadStateSlot(const SavedSlot& slot) {
  const std::string name = "state " + std::to_string(slot.number);
  std::string text, why;
  std::string notice = (why = ReadScriptFile(PathText(slot.file), &text, true)).empty()
                           ? Load(text, name, "State " + std::to_string(slot.number) + " loaded", PathText(slot.file))
                           : "Can't load " + name + ": " + why;
  if (notice.empty()) return;
  TellLoadFailed(notice, name, PathText(slot.file));
  Notice(notice);
}

std::vector<CheckedSlot> CheckedStateSlots() {
  std::vector<CheckedSlot> out;
  for (SavedSlot& slot : StateSlots(StatesDirectory())) {
    std::string text, why;
    if ((why = ReadScriptFile(PathText(slot.file), &text, true)).empty()) {
      try {
        why = CheckState(ParseScript(text, PathText(slot.file.filename())), config.dataDir);
      } catch (const ScriptError& e) {
        why = e.what();
      }
    }
    out.push_back(CheckedSlot{std::move(slot), std::move(why)});
  }
  return out;
}

void RewindTo(uint64_t tick, uint64_t hash) {
  if (tick >= Tick()) return;
  Script s;
  s.clock = startClock;
  s.language = MenuLanguage();
  for (const ScriptAction& a : timeline.events)
    if (a.tick < tick) s.actions.push_back(a);
  s.endTick = tick;
  s.state = StateMark{ProgramVersion(), Fingerprint(), tick, hash};
  pendingLoad = Restore{std::move(s), std::string(kRewound), CurrentTimeline(), ""};
}

bool RestartPending() { return pendingLoad.has_value(); }

void CancelLoad() { cancelAsked = Cancellable(); }

bool RestartRun() {
  if (!pendingLoad) return false;
  Restore r = std::move(*pendingLoad);
  pendingLoad.reset();
  config.script = std::move(r.script);
  startClock = config.script.clock.value_or(TimeOfDay{0, 0, 0, 0});
  config.clock = startClock;
  // A state names its language when it isn't the original Finnish.
  config.language = config.script.language.value_or(0);
  nextAction = 0;
  lastInputTick = 0;
  timeline.Clear();
  // The replay gives the timeline every event of the script: room for them at once.
  timeline.events.reserve(config.script.actions.size());
  // Only the checkpoints on the new timeline stay: the outputs are cut back to
  // the latest of them, so those after it would put them back to bytes that
  // are gone. The checkpoints kept are thus always on the timeline under way.
  const uint64_t endTick = config.script.state->endTick;
  checkpoints.KeepOnly(checkpoints.OnTimeline(startClock, *config.language, config.script.actions, endTick));
  // Those left are all on it: the latest is where the replay starts.
  resumeFrom = checkpoints.Kept().empty() ? nullptr : checkpoints.Kept().back();
  lastRestoreStart = resumeFrom ? resumeFrom->tick : 0;
  replay = Replay{*config.script.state, r.name, std::move(r.fallback), std::move(r.notice), std::move(r.file)};
  fastForward = true;
  replayLook = 0;
  ending.reset();
  PowerCycle();
  // The machine powered on afresh has forgotten what it was set to.
  SetMachineHooks(&run);
  SetTimeOfDayAtStart(startClock);
  SetMenuLanguage(*config.language);
  if (!resumeFrom) {
    echoAt = 0;
    stdoutLineOpen = false;
    session::Rewind(startClock, *config.language);
    return true;
  }
  // Going on from the checkpoint: the events up to its refresh are the
  // machine's already.
  const Checkpoint& c = *resumeFrom;
  while (nextAction < config.script.actions.size() && config.script.actions[nextAction].tick <= c.tick) {
    const ScriptAction& a = config.script.actions[nextAction++];
    if (a.kind == ScriptAction::Shot) continue;
    timeline.Add(a);
  }
  lastInputTick = c.lastInputTick;
  stopMessage = c.stopMessage;
  echoAt = c.echoBytes;
  stdoutLineOpen = c.echoLineOpen;
  session::RewindTo(c.outputs);
  return true;
}

void SetProgramSaver(SaveProgramCopy save) { saveProgram = save; }

void SetMachineHasher(uint64_t (*hasher)()) { machineHasher = hasher; }

std::shared_ptr<const Checkpoint> TakeResume() { return std::exchange(resumeFrom, nullptr); }

const Checkpoints& KeptCheckpoints() { return checkpoints; }

uint64_t LastRestoreStart() { return lastRestoreStart; }

bool RestartAfterExit(int& code) {
  // A load whose replay ended the program before its end is refused; the
  // program's own exit stands otherwise.
  if (!replay || stopAsked || !fastForward) return false;
  Replay r = std::move(*replay);
  replay.reset();
  fastForward = false;
  if (r.name.empty()) r.name = "the state";
  const std::string line =
      "Can't load " + r.name + ": the program ends at tick " + std::to_string(Tick()) + ", before the state's end";
  if (!r.fallback) {
    std::fprintf(stderr, "quorvane: %s\n", line.c_str());
    endUnrecorded = true;
    code = 2;
    return false;
  }
  TellLoadFailed(line, r.name, r.file);
  pendingLoad = Restore{std::move(*r.fallback), "", std::nullopt, line};
  return RestartRun();
}

void ResetRun() {
  ForgetRestores();
  fastForward = false;
  nextAction = 0;
  lastInputTick = 0;
  quitRequested = 0;
  stdoutLineOpen = false;
  stdoutGone = false;
  stopMessage.clear();
  echoed.clear();
  echoAt = std::string::npos;
  ending.reset();
  endUnrecorded = false;
}

}  // namespace host
