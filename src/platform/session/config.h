// config.h — the configuration of a run: where its data and files are, its
// start, its script and the outputs it writes. main() fills one from the
// command line and hands it to platform::Configure (platform/run.h); the session
// opens the outputs it names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/session/script.h"

namespace platform {
using namespace ::host;

struct ShotAt {
  uint64_t tick;
  std::string file;
};

// The files a run writes, as the command line names them.
struct Outputs {
  std::string hashLog;                  // --hash-log FILE
  std::string record;                   // --record FILE
  std::vector<ShotAt> shots;            // --shot-at TICK:FILE
  std::string video;                    // --video FILE
  int videoScale = 0;                   // --video-scale N
  int videoWidth = 0, videoHeight = 0;  // --video-size WxH
};

struct Config : Outputs {
  std::string dataDir = ".";
  std::string startDir = ".";      // where relative shot files go
  std::optional<TimeOfDay> clock;  // start time of day; default: 0 headless, the real one live
  Script script;
  // The menus' language (host::MenuLanguage): the script's or --language; else
  // the saved setting live, Finnish headless.
  std::optional<uint8_t> language;
  // --load-state: the script starts with the state's events, which the run
  // replays flat out (no presenting, no pacing, no live keys) up to the
  // state's end, where it checks the picture and the machine against the state's.
  bool fastForward = false;
  std::string stateName;  // the state's file, for the messages
  // --watch: the script is played in the window at the real pace for the
  // player to watch. The player's keys never reach the program, and the run
  // ends at the script's end, as a script that ran out ends headless.
  bool watch = false;
};

}  // namespace platform
