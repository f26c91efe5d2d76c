#include "platform/session/checkpoints.h"

#include <algorithm>

namespace platform {
using namespace ::host;

uint64_t MixEvent(uint64_t hash, const ScriptAction& event) {
  // The fields a replay delivers.
  Fnv1a h{hash};
  h.Word(event.tick, 8);
  h.Word(event.kind, 1);
  h.Word(event.key, 2);
  h.Word(static_cast<uint32_t>(event.character), 4);
  h.Word(event.repeat, 1);
  return h.value;
}

bool Checkpoints::Due(uint64_t tick) const {
  for (size_t k = kept_.size(); k-- > 0;)
    if (kept_[k]->tick <= tick) return tick >= kept_[k]->tick + kSpacingTicks;
  return true;
}

void Checkpoints::Add(std::shared_ptr<const Checkpoint> c) {
  while (!kept_.empty() && kept_.back()->tick >= c->tick) kept_.pop_back();
  kept_.push_back(std::move(c));
  if (kept_.size() <= kMost) return;
  // Thinned where the kept ones lie closest: the one whose two neighbours are
  // nearest each other goes. The oldest and the newest kNewest stay.
  size_t drop = 1;
  uint64_t narrowest = UINT64_MAX;
  for (size_t i = 1; i + kNewest < kept_.size(); ++i) {
    const uint64_t gap = kept_[i + 1]->tick - kept_[i - 1]->tick;
    if (gap < narrowest) narrowest = gap, drop = i;
  }
  kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(drop));
}

std::vector<bool> Checkpoints::OnTimeline(TimeOfDay clock, uint8_t language, const std::vector<ScriptAction>& actions,
                                          uint64_t endTick) const {
  std::vector<bool> on(kept_.size(), false);
  size_t next = 0, events = 0;  // the actions taken into `hash`, and the key events among them
  uint64_t hash = kNoEventsHash;
  for (size_t k = 0; k < kept_.size(); ++k) {
    const Checkpoint& c = *kept_[k];
    // A checkpoint is taken inside its refresh, after every event of that
    // refresh; the replay's end is checked as its refresh begins, so a
    // checkpoint at the end itself comes too late.
    if (c.tick >= endTick) break;
    while (next < actions.size() && actions[next].tick <= c.tick) {
      if (actions[next].kind != ScriptAction::Shot) hash = MixEvent(hash, actions[next]), ++events;
      ++next;
    }
    on[k] = c.clock.hours == clock.hours && c.clock.minutes == clock.minutes && c.clock.seconds == clock.seconds &&
            c.clock.hundredths == clock.hundredths && c.language == language && c.events == events &&
            c.eventsHash == hash;
  }
  return on;
}

void Checkpoints::KeepOnly(const std::vector<bool>& keep) {
  std::vector<std::shared_ptr<const Checkpoint>> kept;
  for (size_t k = 0; k < kept_.size(); ++k)
    if (k < keep.size() && keep[k]) kept.push_back(std::move(kept_[k]));
  kept_ = std::move(kept);
}

}  // namespace platform
