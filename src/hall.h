// hall.h — the hall of fame on the command line and the window's check of a
// game before it is kept (platform/session/records.h).
//
// Usage (main): return PrintScores(withSplits);   // --scores [--splits]
//   const auto hall = platform::HallDirectory();
//   platform::KeepRecords(hall, ChildChecker(platform::ExecutableFile(), dataDir, hall));
// The check replays the record in a process of its own, `quorvane --verify`
// on a temporary file of the hall's folder (.check-XXXXXX, gone after), so
// the game under way is left as it is; it is given kCheckSeconds.
#pragma once

#include <filesystem>
#include <string>

#include "platform/session/records.h"

inline constexpr int kCheckSeconds = 60;

platform::RecordChecker ChildChecker(const std::filesystem::path& executable, const std::string& dataDir,
                                     const std::filesystem::path& folder);
// The table on stdout, the files refused on stderr. Returns the exit status:
// 0, or 1 when the hall's folder can't be read.
int PrintScores(bool withSplits);
