// quorvane: the program's entry. Chooses the backend, sets up the machine and
// runs the game until it ends the process.
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "cli.h"
#include "datadir.h"
#include "game/play.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/session/script.h"
#include "platform/session/session.h"
#include "platform/session/state.h"
#include "platform/signals.h"
#include "program.h"
#ifdef QUORVANE_HAVE_SDL
#include "platform/sdl/sdl_backend.h"
#endif
#ifdef __EMSCRIPTEN__
#include "platform/web/web_backend.h"
#endif

int main(int argc, char** argv) {
  // First of all: the script, the outputs and the data files may be FIFOs
  // whose opening blocks, and a signal must still end the program in order.
  host::HandleStopSignals();
  Options options = ParseCommandLine(argc, argv);

  host::Config config;
  std::error_code ec;
  config.startDir = std::filesystem::current_path(ec).string();
  config.dataDir = FindDataDirectory(options.dataDir, argv[0]);
  config.hashLog = options.hashLog;
  config.record = options.record;
  config.shots = options.shots;
  try {
    if (!options.loadState.empty()) {
      // The state's events first, then the input script's, its ticks counted
      // from the state's end; the state's clock is the run's.
      config.script = host::LoadScript(options.loadState);
      config.fastForward = true;
      config.stateName = options.loadState;
      if (!config.script.state) {
        std::fprintf(stderr, "quorvane: can't load %s: %s\n", options.loadState.c_str(),
                     host::CheckState(config.script, config.dataDir).c_str());
        return 2;
      }
    }
    if (!options.input.empty()) {
      host::Script input = host::LoadScript(options.input);
      if (options.loadState.empty()) {
        config.script = std::move(input);
        config.stateName = options.input;
      } else {
        const uint64_t from = config.script.endTick;
        for (host::ScriptAction& a : input.actions) {
          a.tick += from;
          config.script.actions.push_back(std::move(a));
        }
        config.script.endTick = from + input.endTick;
      }
    }
  } catch (const host::ScriptError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  if (config.script.state)
    if (const std::string why = host::CheckState(config.script, config.dataDir); !why.empty()) {
      std::fprintf(stderr, "quorvane: can't load %s: %s\n", config.stateName.c_str(), why.c_str());
      return 2;
    }
  config.clock = config.script.clock;
  // Outputs that can't be written are found before the machine starts.
  if (const std::string bad = host::session::CheckOutputs(config); !bad.empty()) {
    std::fprintf(stderr, "quorvane: %s\n", bad.c_str());
    return 2;
  }

  std::unique_ptr<host::Backend> backend;
#ifdef __EMSCRIPTEN__
  // The browser tab, headless or live: either way the page must keep breathing.
  backend = host::MakeWebBackend(options.headless, options.window, config);
#else
  if (options.headless) {
    backend = host::MakeHeadlessBackend();
  } else {
#ifdef QUORVANE_HAVE_SDL
    backend = host::MakeSdlBackend(options.window, config);
#endif
    if (!backend) {
      std::fprintf(stderr, "no display available; use --headless to run without one\n");
      return 1;
    }
  }
#endif

  host::Configure(config);
  host::Start(std::move(backend));
  const auto wallStart = std::chrono::steady_clock::now();
  const int code = RunProgramLoop();
  if (options.timedemo) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const uint32_t frames = game::PlayFrames;
    std::fprintf(stderr, "timedemo: %u frames, %llu ticks, %.3f s, %.1f \u00b5s/frame\n", frames,
                 static_cast<unsigned long long>(host::Tick()), seconds, frames ? seconds * 1e6 / frames : 0.0);
  }
  return host::Finish(code);
}
