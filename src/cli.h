// cli.h — the command line of quorvane.
//
// Usage: Options o = ParseCommandLine(argc, argv); it prints the usage and exits
// with 2 on an unknown option, a stray argument, a missing, empty or malformed
// argument; prints one line and exits with 2 on a --data-dir that is not a
// directory; and exits 0 after --help or --version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/live/window_options.h"

// The outputs go to the run's Config as they are.
struct Options : platform::Outputs {
  bool headless = false;
  std::string input;
  bool watch = false;  // --watch FILE: the input, with the player's keys kept from the game
  std::string loadState;
  std::string verify;   // --verify FILE
  bool scores = false;  // --scores
  bool splits = false;  // --splits (with --scores)
  std::optional<std::string> dataDir;
  bool timedemo = false;
  WindowOptions window;
};

Options ParseCommandLine(int argc, char** argv);
std::string UsageText();
