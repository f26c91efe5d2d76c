// The ring of the last refreshes' pictures, each kept as its changes from the one before.
#include "platform/live/rewind.h"

#include <algorithm>
#include <cstring>

#include "platform/picture/screenshot.h"

namespace platform {
using namespace ::host;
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
// The shown page's rows.
constexpr size_t kPageWidth = 320, kPageRows = kScreenBytes / kPageWidth;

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

// Whether 32 bytes are the same, compared as four words.
bool Same32(const uint8_t* a, const uint8_t* b) {
  uint64_t x[4], y[4];
  std::memcpy(x, a, sizeof x);
  std::memcpy(y, b, sizeof y);
  return ((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3])) == 0;
}

// Stretches of this many bytes that did not change are passed by the
// library's compare, which goes widest.
constexpr size_t kBlock = 512;

// One pass over display memory: the runs where `now` differs from `was`, with
// `was`'s bytes, and `was` brought up to `now` on the way. Within the shown
// page a run ends with its row, so that a row's runs give its changed span.
void DiffDisplay(uint8_t* was, const uint8_t* now, std::vector<uint8_t>& out) {
  constexpr size_t n = kDisplayMemorySize;
  size_t i = 0;
  while (i < n) {
    // Past what did not change: bytes up to a word's start, words up to a
    // block's, whole blocks, and then words and bytes again.
    while (i < n && i % 32 != 0 && was[i] == now[i]) ++i;
    if (i % 32 == 0) {
      while (i % kBlock != 0 && i + 32 <= n && Same32(was + i, now + i)) i += 32;
      if (i % kBlock == 0)
        while (i + kBlock <= n && std::memcmp(was + i, now + i, kBlock) == 0) i += kBlock;
      while (i + 32 <= n && Same32(was + i, now + i)) i += 32;
    }
    while (i < n && was[i] == now[i]) ++i;
    if (i >= n) break;
    const size_t start = i;
    const size_t end = start < kScreenBytes ? (start / kPageWidth + 1) * kPageWidth : n;
    size_t last = i;
    for (++i; i < end && i - last <= kRunGap; ++i)
      if (was[i] != now[i]) last = i;
    const size_t length = last - start + 1;
    out.push_back(kDisplayRun);
    Put16(out, start);
    Put16(out, length - 1);
    Append(out, was + start, length);
    std::memcpy(was + start, now + start, length);
    i = last + 1;
  }
}

void CopySmall(const Machine& from, Machine& to) {
  to.mode = from.mode;
  to.cursorRow = from.cursorRow;
  to.cursorColumn = from.cursorColumn;
  to.cursorVisible = from.cursorVisible;
}

void CopyPicture(const Machine& from, Machine& to) {
  std::memcpy(to.display, from.display, sizeof to.display);
  std::memcpy(to.dac, from.dac, sizeof to.dac);
  std::memcpy(to.text, from.text, sizeof to.text);
  CopySmall(from, to);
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
  ++stretch_;
}

void FrameRing::Keep(uint64_t tick, const Machine& m, uint64_t line) {
  if (showing_) EndShow(false);
  const bool sameLine = !frames_.empty() && line == frames_.back().line;
  if (sameLine && tick == NewestTick()) {
    ++stretch_;
    return;
  }
  if (sameLine && tick != NewestTick() + 1) Clear();
  Frame f;
  f.tick = tick;
  f.line = line;
  f.serial = ++serial_;
  f.mode = m.mode;
  f.cursorRow = static_cast<uint8_t>(m.cursorRow);
  f.cursorColumn = static_cast<uint8_t>(m.cursorColumn);
  f.cursorVisible = m.cursorVisible;
  if (frames_.empty()) {
    CopyPicture(m, *newest_);
    ++stretch_;  // no mark taken of the empty ring stands for this picture
  } else {
    // The newest picture becomes this one change by change as they are found.
    Machine& was = *newest_;
    std::vector<uint8_t>& undo = scratch_;
    undo.clear();
    DiffDisplay(was.display, m.display, undo);
    for (int row = 0; row < kTextRows; ++row) {
      if (std::memcmp(was.text[row], m.text[row], kRowBytes) == 0) continue;
      undo.push_back(kTextRow);
      undo.push_back(static_cast<uint8_t>(row));
      Append(undo, was.text[row], kRowBytes);
      std::memcpy(was.text[row], m.text[row], kRowBytes);
    }
    if (std::memcmp(was.dac, m.dac, sizeof m.dac) != 0) {
      undo.push_back(kPalette);
      Append(undo, was.dac, sizeof was.dac);
      std::memcpy(was.dac, m.dac, sizeof m.dac);
    }
    CopySmall(m, was);
    // One allocation of the frame's size: grown in place, it would take several and a copy to shrink.
    f.undo.assign(undo.begin(), undo.end());
  }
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

bool FrameRing::ChangedSince(const PageMark& since, std::vector<Span>& rows) const {
  // A mark's tick is the frame's serial number, which counts on across lines.
  if (frames_.empty() || since.stretch != stretch_ || since.tick < frames_.front().serial ||
      since.tick > frames_.back().serial)
    return false;
  rows.assign(kPageRows, Span{});
  for (size_t i = static_cast<size_t>(since.tick - frames_.front().serial) + 1; i < frames_.size(); ++i) {
    const std::vector<uint8_t>& u = frames_[i].undo;
    const uint8_t* p = u.data();
    const uint8_t* end = p + u.size();
    while (p < end) {
      const uint8_t record = *p++;
      if (record == kTextRow) {
        p += 1 + kRowBytes;
      } else if (record == kPalette) {
        p += sizeof Machine::dac;
      } else if (record == kDisplayRun) {
        const size_t offset = Get16(p), length = Get16(p + 2) + 1;
        p += 4 + length;
        if (offset >= kScreenBytes) continue;
        Span& row = rows[offset / kPageWidth];
        const auto first = static_cast<int16_t>(offset % kPageWidth);
        const auto last = static_cast<int16_t>(first + length - 1);
        row = row.first > row.last ? Span{first, last} : Span{std::min(row.first, first), std::max(row.last, last)};
      } else {
        return false;  // not written by Keep
      }
    }
  }
  return true;
}

uint64_t FrameRing::ShownHash() const { return PictureHash(*shown_); }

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

size_t FrameRing::Reach(const std::function<bool(uint64_t line)>& reachable) const {
  size_t back = 0;
  for (size_t i = frames_.size(); i-- > 1;) {
    if (reachable && frames_[i - 1].line != frames_[i].line && !reachable(frames_[i - 1].line)) break;
    ++back;
  }
  return back;
}

bool FrameRing::StepBack(const std::function<bool(uint64_t line)>& reachable) {
  if (!showing_ || at_ == 0) return false;
  if (reachable && frames_[at_ - 1].line != frames_[at_].line && !reachable(frames_[at_ - 1].line)) return false;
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
  CopyPicture(*shown_, *newest_);
  ++stretch_;
}

}  // namespace platform
