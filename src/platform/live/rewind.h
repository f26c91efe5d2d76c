// rewind.h — the pictures of the last half minute of refreshes, to show them
// again backwards while the rewind key is held.
//
// Usage: a live core keeps one FrameRing and hands it the machine at the start
// of every refresh; while the key is held it steps back through them and shows
// Shown(); on release the run is restored to ShownTick() (host::RewindTo) and
// the frames after it are dropped:
//
//   ring.Keep(tick, GetMachine(), StateHash());   // every refresh
//   ring.BeginShow();                              // the key went down
//   if (ring.StepBack()) present(ring.Shown(), ring.ShownTick());
//   ring.EndShow(true);                            // released: ShownTick() is the newest again
//
// Only the picture is kept (the mode, display memory, the DAC, the text screen
// and its cursor), each refresh as what it changed from the refresh before:
// the runs of changed display bytes, the changed text rows, the DAC when it
// changed, as the older frame's bytes. Stepping back lays those over the shown
// picture; the oldest frame is dropped by forgetting its changes. A still menu
// costs a few dozen bytes a refresh, the moving worm a few hundred.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "host/machine.h"

namespace host {

// The VGA's refresh rate, and the span the rewind reaches back at the least.
inline constexpr double kRefreshesPerSecond = 70.086;
inline constexpr double kRewindSeconds = 30;
// 30 s of refreshes back from the newest, so one frame more.
inline constexpr size_t kRewindFrames = static_cast<size_t>(kRewindSeconds * kRefreshesPerSecond) + 2;
// The changes kept at the most: a picture that changes whole at every refresh
// keeps fewer frames rather than more memory.
inline constexpr size_t kRewindBudgetBytes = size_t{64} << 20;

class FrameRing {
 public:
  explicit FrameRing(size_t frames = kRewindFrames, size_t budgetBytes = kRewindBudgetBytes);

  // The picture at the start of refresh `tick`, with the machine's StateHash
  // there. A tick that does not follow the newest (a state loaded) starts the
  // ring afresh; one that comes again (the same refresh) is ignored.
  void Keep(uint64_t tick, const Machine& machine, uint64_t hash);
  void Clear();

  size_t Frames() const { return frames_.size(); }
  bool Empty() const { return frames_.empty(); }
  uint64_t OldestTick() const { return frames_.front().tick; }
  uint64_t NewestTick() const { return frames_.back().tick; }
  // What the ring holds: the two pictures and every frame's changes.
  size_t Bytes() const;

  // Showing: Shown() starts at the newest; StepBack goes one refresh back
  // (false at the oldest). EndShow(true) drops every frame after the shown
  // one, which becomes the newest; EndShow(false) goes back to the newest.
  void BeginShow();
  bool StepBack();
  const Machine& Shown() const { return *shown_; }
  uint64_t ShownTick() const { return frames_[at_].tick; }
  uint64_t ShownHash() const { return frames_[at_].hash; }
  bool Showing() const { return showing_; }
  void EndShow(bool dropNewer);

 private:
  struct Frame {
    uint64_t tick = 0, hash = 0;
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
  std::unique_ptr<Machine> newest_, shown_;  // the newest frame's picture, the one on show
  size_t at_ = 0;
  bool showing_ = false;
};

}  // namespace host
