#include "platform/session/timelines.h"

#include <algorithm>

namespace platform {
using namespace ::host;

void Timelines::Switch(uint64_t line, Script left) {
  const uint64_t from = current_;
  // The line gone on is under way again, not left; the one left replaces any older copy of itself.
  std::erase_if(kept_, [&](const auto& k) { return k.first == line || k.first == from; });
  kept_.emplace_back(from, std::move(left));
  current_ = line;
  undo_ = from;
  while (kept_.size() > kMost) {
    const auto oldest = std::find_if(kept_.begin(), kept_.end(), [&](const auto& k) { return k.first != *undo_; });
    kept_.erase(oldest);
  }
}

const Script* Timelines::Find(uint64_t line) const {
  for (const auto& k : kept_)
    if (k.first == line) return &k.second;
  return nullptr;
}

}  // namespace platform
