// The ring of the last refreshes' pictures, each kept as its changes from the one before.
#include "platform/live/rewind.h"

#include <cstring>

namespace host {
namespace {

// The records of a frame's changes.
enum Record : uint8_t {
  kDisplayRun = 'D',  // offset (2 bytes), length - 1 (2 bytes), the bytes
  kTextRow = 'T',     // the row, its cells
  kPalette = 'P',     // the whole DAC
};
// Changed bytes this close together go into one run: a run's header costs five.
constexpr size_t kRunGap = 8;
constexpr size_t kRowBytes = sizeof(TextCell) * kTextColumns;

// The low byte goes first, the order Get16 reads back. Bits above the sixteenth are lost, so a
// value must be at most 65535.
void Put16(std::vector<uint8_t>& out, size_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
size_t Get16(const uint8_t* p) { return size_t{p[0]} | size_t{p[1]} << 8; }

void Append(std::vector<uint8_t>& out, const void* bytes, size_t n) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  out.insert(out.end(), p, p + n);
}

// The runs where `now` differs from `before`, with `before`'s bytes.
void DiffDisplay(const uint8_t* before, const uint8_t* now, std::vector<uint8_t>& out) {
  constexpr size_t n = kDisplayMemorySize;
  if (std::memcmp(before, now, n) == 0) return;
  size_t i = 0;
  while (i < n) {
    while (i + 8 <= n && std::memcmp(before + i, now + i, 8) == 0) i += 8;
    while (i < n && before[i] == now[i]) ++i;
    if (i >= n) break;
    // `last` is the newest changed byte seen, and the run ends there, so the equal bytes scanned
    // after it are not stored. With changes at 100 and 108 the scan still reaches 108 and gives
    // one run of nine bytes; with changes at 100 and 109 it stops first and gives two runs of one
    // byte.
    const size_t start = i;
    size_t last = i;
    for (++i; i < n && i - last <= kRunGap; ++i)
      if (before[i] != now[i]) last = i;
    out.push_back(kDisplayRun);
    Put16(out, start);
    // Stored less one, since a run has at least one byte; this way 65536 bytes still fit in two.
    Put16(out, last - start);
    Append(out, before + start, last - start + 1);
    i = last + 1;
  }
}

// Copies only what the ring restores; the other members of `to` keep what they had.
void CopyPicture(const Machine& from, Machine& to) {
  to.mode = from.mode;
  std::memcpy(to.display, from.display, sizeof to.display);
  std::memcpy(to.dac, from.dac, sizeof to.dac);
  std::memcpy(to.text, from.text, sizeof to.text);
  to.cursorRow = from.cursorRow;
  to.cursorColumn = from.cursorColumn;
  to.cursorVisible = from.cursorVisible;
}

}  // namespace

FrameRing::FrameRing(size_t frames, size_t budgetBytes)
    : capacity_(frames < 1 ? 1 : frames),
      budget_(budgetBytes),
      newest_(std::make_unique<Machine>()),
      shown_(std::make_unique<Machine>()) {}

size_t FrameRing::Bytes() const { return 2 * sizeof(Machine) + frames_.size() * sizeof(Frame) + undoBytes_; }

void FrameRing::Clear() {
  frames_.clear();
  undoBytes_ = 0;
  showing_ = false;
}

void FrameRing::Keep(uint64_t tick, const Machine& m, uint64_t hash) {
  // A new picture ends a show without dropping frames, even when its tick is then ignored as a
  // repeat.
  if (showing_) EndShow(false);
  if (!frames_.empty() && tick == NewestTick()) return;
  if (!frames_.empty() && tick != NewestTick() + 1) Clear();
  Frame f;
  f.tick = tick;
  f.hash = hash;
  f.mode = m.mode;
  f.cursorRow = static_cast<uint8_t>(m.cursorRow);
  f.cursorColumn = static_cast<uint8_t>(m.cursorColumn);
  f.cursorVisible = m.cursorVisible;
  if (!frames_.empty()) {
    // `newest_` still holds the previous frame's picture here, and the records take their bytes
    // from it. The first frame after a Clear has nothing before it and keeps an empty undo.
    const Machine& was = *newest_;
    DiffDisplay(was.display, m.display, f.undo);
    for (int row = 0; row < kTextRows; ++row) {
      if (std::memcmp(was.text[row], m.text[row], kRowBytes) == 0) continue;
      f.undo.push_back(kTextRow);
      f.undo.push_back(static_cast<uint8_t>(row));
      Append(f.undo, was.text[row], kRowBytes);
    }
    if (std::memcmp(was.dac, m.dac, sizeof m.dac) != 0) {
      f.undo.push_back(kPalette);
      Append(f.undo, was.dac, sizeof was.dac);
    }
    f.undo.shrink_to_fit();
  }
  // Only after the comparisons above, which need the old picture; the next Keep compares against
  // this one.
  CopyPicture(m, *newest_);
  undoBytes_ += f.undo.size();
  frames_.push_back(std::move(f));
  Evict();
}

void FrameRing::Evict() {
  // At least one frame survives: the capacity is never below one, and the budget applies only
  // while there are two or more.
  while (frames_.size() > capacity_ || (frames_.size() > 1 && undoBytes_ > budget_)) {
    undoBytes_ -= frames_.front().undo.size();
    frames_.pop_front();
    // The oldest frame has no frame before it to go back to.
    undoBytes_ -= frames_.front().undo.size();
    frames_.front().undo = {};
  }
}

void FrameRing::SetSmall(const Frame& f, Machine& m) {
  m.mode = f.mode;
  m.cursorRow = f.cursorRow;
  m.cursorColumn = f.cursorColumn;
  m.cursorVisible = f.cursorVisible;
}

// `m` must hold frame i's picture and `i` must be at least 1, as frame i - 1 supplies the mode and
// cursor. Each record's size follows from its tag or its length field, so `p` lands on the next
// tag.
void FrameRing::Undo(size_t i, Machine& m) const {
  const std::vector<uint8_t>& u = frames_[i].undo;
  const uint8_t* p = u.data();
  const uint8_t* end = p + u.size();
  while (p < end) {
    switch (*p++) {
      case kDisplayRun: {
        const size_t offset = Get16(p), length = Get16(p + 2) + 1;
        std::memcpy(m.display + offset, p + 4, length);
        p += 4 + length;
        break;
      }
      case kTextRow:
        std::memcpy(m.text[p[0]], p + 1, kRowBytes);
        p += 1 + kRowBytes;
        break;
      case kPalette:
        std::memcpy(m.dac, p, sizeof m.dac);
        p += sizeof m.dac;
        break;
      default: return;  // not written by Keep
    }
  }
  SetSmall(frames_[i - 1], m);
}

// On an empty ring `showing_` stays false, so StepBack returns false.
void FrameRing::BeginShow() {
  if (frames_.empty()) return;
  CopyPicture(*newest_, *shown_);
  SetSmall(frames_.back(), *shown_);
  at_ = frames_.size() - 1;
  showing_ = true;
}

bool FrameRing::StepBack() {
  if (!showing_ || at_ == 0) return false;
  // Before the decrement: the changes that lead to the previous frame are stored with the current
  // one.
  Undo(at_, *shown_);
  --at_;
  return true;
}

void FrameRing::EndShow(bool dropNewer) {
  if (!showing_) return;
  showing_ = false;
  if (!dropNewer) return;
  while (frames_.size() > at_ + 1) {
    undoBytes_ -= frames_.back().undo.size();
    frames_.pop_back();
  }
  // `newest_` must match the last frame left, or the next Keep would record its changes against a
  // dropped picture.
  CopyPicture(*shown_, *newest_);
}

}  // namespace host
