/*
 * Writes a run's key recording and state hashes, and takes the screenshots due at given ticks. The
 * file handles double as switches: Begin opens them, OnRefresh and OnKey skip a log whose handle
 * is null, and End closes and clears them.
 */
#include "host/session.h"

#include <cstdio>

namespace host::session {
namespace {

std::FILE* hashLog = nullptr;
std::FILE* record = nullptr;
uint64_t recordTick = 0;
std::vector<ShotAt> shots;
std::string startDir;

std::string Resolve(const std::string& file) {
  return !file.empty() && file.front() == '/' ? file : startDir + "/" + file;
}

}  // namespace

void Begin(const Config& config) {
  // Set first, since Resolve puts it before relative paths.
  startDir = config.startDir;
  shots = config.shots;
  if (!config.hashLog.empty()) hashLog = std::fopen(Resolve(config.hashLog).c_str(), "w");
  if (!config.record.empty()) {
    record = std::fopen(Resolve(config.record).c_str(), "w");
    if (record) {
      TimeOfDay t = GetTimeOfDay();
      std::fprintf(record, "clock %02u:%02u:%02u.%02u\n", t.hours, t.minutes, t.seconds, t.hundredths);
      std::fflush(record);
    }
    recordTick = 0;
  }
}

void OnRefresh(uint64_t tick) {
  if (hashLog) std::fprintf(hashLog, "%llu %016llx\n", static_cast<unsigned long long>(tick),
                            static_cast<unsigned long long>(StateHash()));
  for (const ShotAt& s : shots)
    if (s.tick == tick && !WriteScreenshot(Resolve(s.file)))
      std::fprintf(stderr, "quorvane: can't write %s\n", s.file.c_str());
}

void OnKey(KeyCode key, bool down, int character, bool repeat) {
  if (!record) return;
  std::string_view name = KeyName(key);
  // A key without a name is left out before recordTick moves, so the next wait still covers the
  // time.
  if (name.empty()) return;
  uint64_t tick = Tick();
  // Waits are relative: events at ticks 10, 10 and 25 write wait 10, no wait, then wait 15.
  if (tick > recordTick) std::fprintf(record, "wait %llu\n", static_cast<unsigned long long>(tick - recordTick));
  recordTick = tick;
  if (character >= 0)
    std::fprintf(record, "%s %.*s %d\n", down ? "down" : "up", static_cast<int>(name.size()), name.data(), character);
  else
    std::fprintf(record, "%s %.*s\n", down ? "down" : "up", static_cast<int>(name.size()), name.data());
  // Flushed after each event, so that the recording up to here survives a crash.
  std::fflush(record);
}

void End() {
  if (hashLog) std::fclose(hashLog);
  if (record) std::fclose(record);
  hashLog = record = nullptr;
}

}  // namespace host::session
