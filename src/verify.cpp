#include "verify.h"

#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "machine_hash.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/live/settings_table.h"
#include "platform/picture/screenshot.h"
#include "platform/session/state.h"
#include "program.h"
#include "program_holds.h"

namespace {

// Time runs as fast as it can; at the script's end refresh the check is made
// and the run stopped, before the program goes on in that refresh.
struct Found {
  bool reached = false;  // the script's end: else where the program ended
  uint64_t tick = 0, picture = 0, machine = 0;
  void Take() {
    tick = host::Tick();
    picture = platform::PictureHash();
    machine = MachineHash();
  }
};

class Checker final : public platform::Backend {
 public:
  Checker(uint64_t end, Found& found) : end_(end), found_(found) {}
  bool Live() const override { return false; }
  void Poll() override {
    if (found_.reached || host::Tick() < end_) return;
    found_.reached = true;
    found_.Take();
    platform::RequestQuit();
  }

 private:
  uint64_t end_;
  Found& found_;
};

std::string Hex(uint64_t value) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016" PRIx64, value);
  return hex;
}

// The game's text console goes to stdout headless; a check prints only its
// own line, so stdout points at /dev/null while the game runs.
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int null = platform::OpenFile(platform::NullDevice(), O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDOUT_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    if (saved_ >= 0) dup2(saved_, STDOUT_FILENO), close(saved_);
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

int Verify(const std::string& file, platform::Script script, const std::string& dataDir) {
  const std::string shown = platform::Shown(file);
  if (script.state)
    if (const std::string why = platform::CheckState(script, dataDir); !why.empty()) {
      std::fprintf(stderr, "quorvane: can't verify %s: %s\n", shown.c_str(), why.c_str());
      return 2;
    }
  // The state is checked here rather than by the run, which would refuse a
  // state that comes out otherwise instead of saying how it came out.
  const std::optional<platform::StateMark> mark = std::exchange(script.state, std::nullopt);
  // A recording with an end line ends where its session did, by the run's own
  // rules; it is watched one refresh past that, where it has ended or differs.
  const std::optional<platform::ScriptEnd> ended = script.end;
  if (!mark && script.endTick > platform::kMaxStateTicks) {
    std::fprintf(stderr,
                 "quorvane: can't verify %s: it ends at tick %" PRIu64 ", past a day of play (%" PRIu64
                 " ticks), longer than any real session\n",
                 shown.c_str(), script.endTick, platform::kMaxStateTicks);
    return 2;
  }
  platform::Config config;
  config.dataDir = dataDir;
  config.clock = script.clock;
  // A script that names no language plays in Finnish, as on the command line.
  config.language = script.language.value_or(0);
  const uint64_t end = mark ? mark->endTick : ended ? ended->tick + 1 : script.endTick;
  config.script = std::move(script);
  Found check;
  int code;
  {
    QuietStdout quiet;
    platform::Configure(std::move(config));
    platform::Start(std::make_unique<Checker>(end, check));
    code = RunProgramLoop();
    if (!check.reached) check.Take();
    code = platform::Finish(code);
  }
  // Where and how the replay ended, and the machine hash there, as its own
  // recording's end line would say.
  const std::optional<platform::ScriptEnd> replayEnd = platform::SessionEnd();
  if (ended && !check.reached && replayEnd && replayEnd->machine) check.machine = *replayEnd->machine;
  std::string verdict = "replayed";
  int status = 0;
  if (mark && !check.reached) {
    verdict = "differs: the game ended at tick " + std::to_string(check.tick) + " with status " + std::to_string(code) +
              ", before the state's end at " + std::to_string(mark->endTick);
    status = 1;
  } else if (mark && mark->machine && check.machine != *mark->machine) {
    verdict = "differs: the machine comes out as " + Hex(check.machine) + ", not " + Hex(*mark->machine);
    status = 1;
  } else if (mark && check.picture != mark->hash) {
    char why[96];
    std::snprintf(why, sizeof why, "differs: the picture comes out as %016" PRIx64 ", not %016" PRIx64, check.picture,
                  mark->hash);
    verdict = why;
    status = 1;
  } else if (mark) {
    verdict = mark->machine ? "matched" : "matched on its picture alone (it keeps no machine hash)";
  } else if (ended) {
    auto said = [](uint64_t tick, platform::Ending how) {
      return "tick " + std::to_string(tick) + " (" + std::string(platform::EndingName(how)) + ")";
    };
    status = 1;
    if (check.reached || !replayEnd) {
      verdict = "differs: the session ended at " + said(ended->tick, ended->how) + ", the replay goes on past it";
    } else if (replayEnd->tick != ended->tick || replayEnd->how != ended->how) {
      verdict = "differs: the session ended at " + said(ended->tick, ended->how) + ", the replay at " +
                said(replayEnd->tick, replayEnd->how);
    } else if (ended->machine && check.machine != *ended->machine) {
      verdict = "differs: the machine comes out as " + Hex(check.machine) + ", not " + Hex(*ended->machine);
    } else {
      status = 0;
      verdict = ended->machine ? "matched" : "matched on its end's tick alone (it keeps no machine hash)";
    }
  } else if (!check.reached && code != 0) {
    // A recording's game that stopped on its own with a failure (a data file
    // missing, a runtime error) did not replay what was recorded.
    verdict = "stopped with status " + std::to_string(code);
    status = 1;
  }
  std::printf("%s: tick %" PRIu64 ", machine %016" PRIx64 ", score %" PRIu64 ", %s\n", shown.c_str(), check.tick,
              check.machine, ShownScore(), verdict.c_str());
  return status;
}
