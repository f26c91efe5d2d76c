// checkpoints.h — whole copies of the run kept along its timeline, so that a
// restore (a load, a rewind) need not replay from power-on.
//
// Usage: at each of the program's resume points (host.h) the run asks Due(tick)
// and, when it is, adds a Checkpoint: the whole machine, a copy of the
// program's memory (kept by the loop that runs the program, program.h), the
// machine hash of both, and what the run needs to go on from there: which
// timeline it belongs to (the start clock, the language, the key events up to
// its refresh) and where the outputs stood. A restore keeps only the
// checkpoints its script's timeline passes through, KeepOnly(OnTimeline(...)),
// which drops those of the timelines left behind, and goes on from the latest
// of them; the program then goes on from it exactly as a replay from power-on
// would have.
//
//   Checkpoints kept;
//   if (kept.Due(Tick())) kept.Add(std::move(checkpoint));
//   kept.KeepOnly(kept.OnTimeline(clock, language, script.actions, endTick));  // at a restore:
//   from = kept.Kept().back();  // the latest left, when any
//
// The spacing: one every kSpacingTicks at most; the newest kNewest are always
// kept, older ones are thinned out evenly once there are kMost, so that a
// restore anywhere in a long session replays a bounded stretch.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/machine.h"
#include "platform/fnv1a.h"
#include "platform/session/script.h"

namespace platform {
using namespace ::host;

// A copy of the program's own memory (its globals and blocks), opaque to the run.
class ProgramCopy {
 public:
  virtual ~ProgramCopy() = default;
};

// Where the outputs stood: the bytes of the hash log and the recording written
// so far, and the recording's tick.
struct OutputsMark {
  int64_t hashLogBytes = -1, recordBytes = -1;  // -1: no such output
  uint64_t recordTick = 0;
};

struct Checkpoint {
  ResumePoint where = ResumePoint::MainMenu;
  uint64_t tick = 0;  // the refresh under way
  Machine machine;
  std::shared_ptr<const ProgramCopy> program;
  // The machine hash of the run as it was kept (nullopt: no hasher): a
  // restore from it is checked on it before the program goes on.
  std::optional<uint64_t> machineHash;
  // The timeline it lies on: every key event up to and including its refresh.
  TimeOfDay clock{0, 0, 0, 0};
  uint8_t language = 0;
  size_t events = 0;
  uint64_t eventsHash = 0;
  // The run's own position.
  uint64_t lastInputTick = 0;
  std::string stopMessage;
  size_t echoBytes = 0;  // how much of stdout's text the timeline had echoed there
  bool echoLineOpen = false;
  std::vector<std::string> dataFiles;  // the data files the program had asked for there
  OutputsMark outputs;
};

// The hash of a sequence of key events, one event at a time (Shot actions are
// no key events and don't count).
inline constexpr uint64_t kNoEventsHash = Fnv1a::kOffset;
uint64_t MixEvent(uint64_t hash, const ScriptAction& event);

class Checkpoints {
 public:
  static constexpr uint64_t kSpacingTicks = 350;  // five seconds
  static constexpr size_t kMost = 40;
  static constexpr size_t kNewest = 8;

  // A checkpoint at `tick` would be worth keeping: none is kept in the
  // kSpacingTicks before it.
  bool Due(uint64_t tick) const;
  // Keeps `c`, dropping any kept at or after its tick (a future left behind).
  void Add(std::shared_ptr<const Checkpoint> c);
  // For each kept checkpoint, by tick: whether it lies before `endTick` on
  // the timeline of `clock`, `language` and `actions` (in tick order), so
  // that a restore of that timeline may go on from it.
  std::vector<bool> OnTimeline(TimeOfDay clock, uint8_t language, const std::vector<ScriptAction>& actions,
                               uint64_t endTick) const;
  // Keeps the checkpoints marked true (OnTimeline's marks, or several combined).
  void KeepOnly(const std::vector<bool>& keep);
  void Clear() { kept_.clear(); }
  const std::vector<std::shared_ptr<const Checkpoint>>& Kept() const { return kept_; }

 private:
  std::vector<std::shared_ptr<const Checkpoint>> kept_;  // by tick
};

}  // namespace platform
