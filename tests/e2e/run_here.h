// run_here.h — the demo (or any script) run in this process from power-on
// with a backend of the test's own, its hash log and recording read back.
//
// Usage:
//   support::TempDir dir;
//   const InProcess got = RunHere(Demo(), std::make_unique<LiveProbe>(shown), dir);
//   Lines(got.hashes), got.record, got.code
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/run.h"
#include "platform/session/script.h"
#include "program.h"
#include "support/harness.h"

struct InProcess {
  int code = -1;
  std::string hashes, record;
};

inline InProcess RunHere(platform::Config config, std::unique_ptr<platform::Backend> backend,
                         const support::TempDir& dir) {
  config.dataDir = support::DataSetDir().string();
  config.startDir = dir.path.string();
  config.hashLog = (dir.path / "hashes.txt").string();
  config.record = (dir.path / "record.txt").string();
  config.clock = config.script.clock;
  InProcess run;
  run.code = RunFromPowerOn(config, std::move(backend));
  run.hashes = support::ReadFile(dir.path / "hashes.txt");
  run.record = support::ReadFile(dir.path / "record.txt");
  return run;
}

inline platform::Config Demo() {
  platform::Config c;
  c.script = platform::ParseScript(support::ReadFile(support::SourceDir() / "data" / "demo.txt"), "demo.txt");
  return c;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
