// The restore: a load, a rewind and a refused load's old game put back, each
// a run of the program again on a timeline, replayed flat out from the latest
// checkpoint on its way (or from power-on) and checked at its end.
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/picture/screenshot.h"
#include "platform/run_state.h"
#include "platform/session/session.h"
#include "platform/session/state.h"

namespace platform {
using namespace ::host;
namespace run_detail {

namespace {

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

}  // namespace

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
  // Another timeline than the one left: the one left is kept, to go back to.
  if (r.line && *r.line != lines.Current() && r.fallback) lines.Switch(*r.line, std::move(*r.fallback));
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
  pendingLoad = Restore{std::move(s), name, CurrentTimeline(), notice, file, lines.Fresh()};
  return "";
}

}  // namespace
}  // namespace run_detail

using namespace run_detail;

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

void RewindTo(uint64_t tick, uint64_t hash, uint64_t line) {
  // On the timeline under way, the refresh is one before this; on one left
  // (before a load), anywhere on it.
  const bool here = line == lines.Current();
  const Script* left = here ? nullptr : lines.Find(line);
  if (here ? tick >= Tick() : !left) return;
  Script s;
  s.clock = left ? left->clock : startClock;
  s.language = left ? left->language : MenuLanguage();
  for (const ScriptAction& a : left ? left->actions : timeline.events)
    if (a.tick < tick && a.kind != ScriptAction::Shot) s.actions.push_back(a);
  s.endTick = tick;
  s.state = StateMark{ProgramVersion(), Fingerprint(), {}, tick, hash, std::nullopt};
  pendingLoad = Restore{std::move(s), std::string(kRewound), CurrentTimeline(), "", "", line};
}

uint64_t TimelineLine() { return lines.Current(); }

bool CanRewindInto(uint64_t line) { return line == lines.Current() || lines.Find(line); }

bool CanUndoLoad() { return lines.Undo() && lines.Find(*lines.Undo()); }

std::string UndoLoad() {
  const Script* back = CanUndoLoad() ? lines.Find(*lines.Undo()) : nullptr;
  std::string notice = !back ? "No load to undo" : pendingLoad || replay ? "A load is under way" : "";
  if (notice.empty())
    pendingLoad = Restore{*back, "the game before the load", CurrentTimeline(), "Load undone", "", *lines.Undo()};
  else
    Notice(notice);
  return notice;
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
  replay = Replay{*config.script.state, r.name, std::move(r.fallback), std::move(r.notice), std::move(r.file), r.line};
  fastForward = true;
  replayLook = 0;
  ending.reset();
  PowerCycle();
  // The machine powered on afresh has forgotten what it was set to.
  SetMachineHooks(&RunHooks());
  SetTimeOfDayAtStart(startClock);
  SetMenuLanguage(*config.language);
  if (!resumeFrom) {
    echoAt = 0;
    stdoutLineOpen = false;
    dataFiles.clear();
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
  dataFiles = c.dataFiles;
  session::RewindTo(c.outputs);
  return true;
}

std::shared_ptr<const Checkpoint> TakeResume() {
  resumedFrom = resumeFrom;
  return std::exchange(resumeFrom, nullptr);
}

void Resumed() {
  const std::shared_ptr<const Checkpoint> c = std::exchange(resumedFrom, nullptr);
  if (!c || !c->machineHash || !machineHasher || !replay) return;
  const uint64_t machine = machineHasher();
  if (machine == *c->machineHash) return;
  // A copy that does not give back what was kept is dropped, so that the
  // game put back goes on from an earlier one (or from power-on).
  std::vector<bool> keep;
  for (const auto& k : checkpoints.Kept()) keep.push_back(k != c);
  checkpoints.KeepOnly(keep);
  char why[128];
  std::snprintf(why, sizeof why, "the checkpoint at tick %llu comes out as %016llx, not %016llx",
                static_cast<unsigned long long>(c->tick), static_cast<unsigned long long>(machine),
                static_cast<unsigned long long>(*c->machineHash));
  Replay r = std::move(*replay);
  replay.reset();
  fastForward = false;
  if (r.name.empty()) r.name = "the game put back";
  Refuse(std::move(r), why);
}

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

}  // namespace platform
