// rewind.h — the pictures of the last half minute of refreshes, to show them
// again backwards while the rewind key is held.
//
// Usage: a live core keeps one FrameRing and hands it the machine at the start
// of every refresh; while the key is held it steps back through them and shows
// Shown(); on release the run is restored to ShownTick() (platform::RewindTo) and
// the frames after it are dropped:
//
//   ring.Keep(tick, GetMachine());   // every refresh
//   ring.BeginShow();                 // the key went down
//   if (ring.StepBack()) present(ring.Shown(), ring.ShownTick());
//   ring.EndShow(true);               // released: ShownTick() is the newest again
//
// Only the picture is kept (the mode, display memory, the DAC, the text screen
// and its cursor), each refresh as what it changed from the refresh before:
// the runs of changed display bytes, the changed text rows, the DAC when it
// changed, as the older frame's bytes. Stepping back lays those over the shown
// picture; the oldest frame is dropped by forgetting its changes. A still menu
// costs a few dozen bytes a refresh, the moving worm a few hundred.
//
// Keep finds those changes in one pass over the page, comparing words,
// and no hash is taken then: a picture's PictureHash is taken only for the one
// a rewind is let go at (ShownHash). What the pass found serves the window
// too: ChangedSince tells a presenter that took the newest picture at some
// earlier refresh (Newest()) which rows of the page changed since, so that it
// need not compare the page again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "host/machine.h"
#include "platform/picture/frame.h"

namespace platform {
using namespace ::host;

// The span the rewind reaches back at the least.
inline constexpr double kRewindSeconds = 30;
// 30 s of refreshes back from the newest, so one frame more.
inline constexpr size_t kRewindFrames = static_cast<size_t>(kRewindSeconds * kRefreshesPerSecond) + 2;
// The changes kept at the most: a picture that changes whole at every refresh
// keeps fewer frames rather than more memory.
inline constexpr size_t kRewindBudgetBytes = size_t{64} << 20;

// Each frame is on one of the run's timelines (its `line`): a load, an undo
// of one or a rewind into an older timeline goes on on another, and the ring
// goes on across it, so that a rewind reaches back past a load; on one line
// the ticks follow one another. Its marks' stretch changes whenever the ring
// starts afresh or goes back, where frames alone no longer tell two pictures
// apart.
class FrameRing final : public PageChanges {
 public:
  explicit FrameRing(size_t frames = kRewindFrames, size_t budgetBytes = kRewindBudgetBytes);

  // The picture at the start of refresh `tick` on timeline `line`. A tick of
  // the newest's line that does not follow it starts the ring afresh; one
  // that comes again (the same refresh) keeps nothing, but it may not show
  // the same picture (a restore put the machine there), so Newest() changes
  // its stretch. A frame of another line goes on from the newest.
  void Keep(uint64_t tick, const Machine& machine, uint64_t line = 0);
  void Clear();

  size_t Frames() const { return frames_.size(); }
  bool Empty() const { return frames_.empty(); }
  uint64_t OldestTick() const { return frames_.front().tick; }
  uint64_t NewestTick() const { return frames_.back().tick; }
  // What the ring holds: the two pictures and every frame's changes.
  size_t Bytes() const;

  // PageChanges: the changes of the frames kept after `since`; nothing is
  // known of a picture the ring no longer holds.
  PageMark Newest() const override { return {stretch_, frames_.empty() ? 0 : frames_.back().serial}; }
  bool ChangedSince(const PageMark& since, std::vector<Span>& rows) const override;

  // Showing: Shown() starts at the newest; StepBack goes one refresh back
  // (false at the oldest, or where `reachable` says the frame before is on a
  // line the run can no longer go back to). EndShow(true) drops every frame
  // after the shown one, which becomes the newest; EndShow(false) goes back
  // to the newest.
  void BeginShow();
  bool StepBack(const std::function<bool(uint64_t line)>& reachable = {});
  const Machine& Shown() const { return *shown_; }
  uint64_t ShownTick() const { return frames_[at_].tick; }
  uint64_t ShownLine() const { return frames_[at_].line; }
  // Refreshes of play from the shown frame to the newest, across lines.
  size_t ShownBack() const { return frames_.size() - 1 - at_; }
  // How many refreshes back the oldest frame that can be gone back to is.
  size_t Reach(const std::function<bool(uint64_t line)>& reachable = {}) const;
  // While showing: the PictureHash of the picture on show, which a restore to
  // ShownTick() checks. Taken only here, not at every Keep.
  uint64_t ShownHash() const;
  bool Showing() const { return showing_; }
  void EndShow(bool dropNewer);

 private:
  struct Frame {
    uint64_t tick = 0, line = 0;
    uint64_t serial = 0;  // counts every frame kept: a mark's place
    uint8_t mode = 3;
    uint8_t cursorRow = 0, cursorColumn = 0;
    bool cursorVisible = true;
    // To the frame before: runs of display bytes, text rows and the DAC, as
    // the frame before had them.
    std::vector<uint8_t> undo;
  };
  void Evict();
  // Lays frame `i`'s changes over `m`: the picture becomes frame i - 1's.
  void Undo(size_t i, Machine& m) const;
  static void SetSmall(const Frame& f, Machine& m);

  size_t capacity_, budget_;
  std::deque<Frame> frames_;
  size_t undoBytes_ = 0;
  std::vector<uint8_t> scratch_;             // a frame's changes as they are found, copied out at their size
  std::unique_ptr<Machine> newest_, shown_;  // the newest frame's picture, the one on show
  size_t at_ = 0;
  bool showing_ = false;
  uint64_t stretch_ = 0;
  uint64_t serial_ = 0;
};

}  // namespace platform
