// timelines.h — the timelines a session has left for another, kept so that it
// can go back to them: the one the last load replaced (Undo load), and those
// the rewind's kept pictures are still on, so that a rewind reaches back past
// a load.
//
// Usage: the run numbers each timeline it goes on (a line). A load goes on on
// a Fresh() line; once its replay has come out, Switch(line, left) keeps the
// timeline it left (its key events up to the refresh it was left at, as a
// state of it) under the line it was, which the undo then goes back to. An
// undo, and a rewind into a picture of a timeline left, switch the same way,
// so an undo undoes an undo. A rewind within the line under way, and a load
// refused (the old timeline put back), stay on their line.
//
//   lines.Switch(newLine, CurrentTimeline());   // the load came out
//   if (const Script* back = lines.Find(*lines.Undo())) ...replay it...
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

#include "platform/session/script.h"

namespace platform {
using namespace ::host;

class Timelines {
 public:
  // The most timelines kept: far more loads than half a minute of rewind
  // sees, and each no more than its key events.
  static constexpr size_t kMost = 16;

  uint64_t Current() const { return current_; }
  uint64_t Fresh() { return ++last_; }
  // The run goes on on `line`; the timeline under way until now, `left`, is
  // kept as the line it was and becomes the one an undo goes back to.
  void Switch(uint64_t line, Script left);
  // A timeline left, while it is kept; nullptr once it is forgotten (the
  // oldest go first, never the undo's).
  const Script* Find(uint64_t line) const;
  std::optional<uint64_t> Undo() const { return undo_; }
  void Clear() { *this = Timelines{}; }

 private:
  uint64_t current_ = 0, last_ = 0;
  std::deque<std::pair<uint64_t, Script>> kept_;  // the oldest first
  std::optional<uint64_t> undo_;
};

}  // namespace platform
