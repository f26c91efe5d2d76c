// quorvane: the program's entry. Chooses the backend, sets up the machine and
// runs the game until it ends the process.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "cli.h"
#include "datadir.h"
#include "game/play.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/language.h"
#include "platform/live/settings.h"
#include "platform/session/script.h"
#include "platform/session/session.h"
#include "platform/session/state.h"
#include "platform/signals.h"
#include "program.h"
#ifndef __EMSCRIPTEN__
#include "hall.h"
#include "verify.h"
#endif
#ifdef QUORVANE_HAVE_SDL
#include "platform/sdl/sdl_backend.h"
#endif
#ifdef __EMSCRIPTEN__
#include "game/state.h"
#include "platform/web/web_backend.h"

namespace {

// The program's screen in words, for the page's text alternative of the picture.
std::string NameScreen() {
  const int level = game::LevelNumber;
  switch (game::Showing) {
    case game::Screen::StartUp: return "Quorvane is starting";
    case game::Screen::Title: return "The title picture: press any key";
    case game::Screen::Menu: return "The main menu";
    case game::Screen::Options: return "The options";
    case game::Screen::CodeEntry: return "The main menu, asking for a level code";
    case game::Screen::Intro: return "Level " + std::to_string(level) + ": its intro, with its code; Enter starts it";
    case game::Screen::Play: return "Level " + std::to_string(level - 1) + " in play";
    case game::Screen::End: return "The end of the game";
    case game::Screen::Results: return "The results";
    case game::Screen::Credits: return "The credits";
  }
  return "The game's picture";
}

}  // namespace
#endif

int main(int argc, char** argv) {
  // First of all: the script, the outputs and the data files may be FIFOs
  // whose opening blocks, and a signal must still end the program in order.
  platform::HandleStopSignals();
  platform::Utf8Arguments(argc, argv);
  Options options = ParseCommandLine(argc, argv);
#ifndef __EMSCRIPTEN__
  if (!options.verify.empty()) {
    platform::Script script;
    try {
      script = platform::LoadScript(options.verify, true);
    } catch (const platform::ScriptError& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 2;
    }
    return Verify(options.verify, std::move(script), FindDataDirectory(options.dataDir, argv[0]));
  }
  if (options.scores) return PrintScores(options.splits);
#endif

  platform::Config config;
  std::error_code ec;
  config.startDir = platform::PathText(std::filesystem::current_path(ec));
  config.dataDir = FindDataDirectory(options.dataDir, argv[0]);
  static_cast<platform::Outputs&>(config) = options;
  try {
    if (!options.loadState.empty()) {
      // The state's events first, then the input script's, its ticks counted
      // from the state's end; the state's clock is the run's.
      config.script = platform::LoadScript(options.loadState, true);
      config.fastForward = true;
      config.stateName = options.loadState;
      if (!config.script.state) {
        std::fprintf(stderr, "quorvane: can't load %s: %s\n", options.loadState.c_str(),
                     platform::CheckState(config.script, config.dataDir).c_str());
        return 2;
      }
    }
    if (!options.input.empty()) {
      platform::Script input = platform::LoadScript(options.input);
      if (options.loadState.empty()) {
        config.script = std::move(input);
        config.stateName = options.input;
        config.watch = options.watch;
      } else {
        // The input goes on in the state's menus; a state that names no
        // language is Finnish.
        if (input.language && *input.language != config.script.language.value_or(0)) {
          std::fprintf(stderr, "quorvane: the input script %s is a run in %s, but the state %s is in %s\n",
                       options.input.c_str(), std::string(platform::LanguageName(*input.language)).c_str(),
                       options.loadState.c_str(),
                       std::string(platform::LanguageName(config.script.language.value_or(0))).c_str());
          return 2;
        }
        const uint64_t from = config.script.endTick;
        const auto shots = static_cast<uint32_t>(config.script.shotFiles.size());
        for (platform::ScriptAction& a : input.actions) {
          a.tick += from;
          if (a.kind == platform::ScriptAction::Shot) a.shot += shots;
          config.script.actions.push_back(a);
        }
        for (std::string& file : input.shotFiles) config.script.shotFiles.push_back(std::move(file));
        config.script.endTick = from + input.endTick;
        if (input.end)
          config.script.end = platform::ScriptEnd{from + input.end->tick, input.end->how, input.end->machine};
      }
    }
  } catch (const platform::ScriptError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  if (config.script.state)
    if (const std::string why = platform::CheckState(config.script, config.dataDir); !why.empty()) {
      std::fprintf(stderr, "quorvane: can't load %s: %s\n", config.stateName.c_str(), why.c_str());
      return 2;
    }
  config.clock = config.script.clock;
  // The menus' language: the script's or --language; the two naming different
  // ones is a mistake, not a choice. A script that names none plays in
  // Finnish, as recordings made before there was a choice; a state that names
  // none is Finnish whatever --language says, or its hash could not hold.
  if (config.script.state && !config.script.language) config.script.language = 0;
  const std::string* named = options.window.Find(platform::SettingKey(&platform::WindowSettings::language));
  const std::optional<uint8_t> language = named ? platform::FindLanguage(*named) : std::nullopt;
  if (config.script.language && language && *config.script.language != *language) {
    std::fprintf(stderr, "quorvane: --language %s, but the %s %s is a run in %s\n",
                 std::string(platform::LanguageName(*language)).c_str(),
                 options.loadState.empty() ? "input script" : "state", config.stateName.c_str(),
                 std::string(platform::LanguageName(*config.script.language)).c_str());
    return 2;
  }
  config.language = config.script.language ? config.script.language : language;
  if (!config.language && (!options.input.empty() || !options.loadState.empty())) config.language = 0;
  // Outputs that can't be written are found before the machine starts. Their
  // files are made beside the player's; nothing is replaced before the run starts.
  if (const std::string bad =
          platform::session::CheckOutputs(config, options.input.empty() ? options.loadState : options.input);
      !bad.empty()) {
    std::fprintf(stderr, "quorvane: %s\n", bad.c_str());
    return 2;
  }

  std::unique_ptr<platform::Backend> backend;
#ifdef __EMSCRIPTEN__
  // The browser tab, headless or live: either way the page must keep breathing.
  backend = platform::MakeWebBackend(options.headless, options.window, config);
  platform::SetScreenNamer(NameScreen);
#else
  if (options.headless) {
    backend = platform::MakeHeadlessBackend();
  } else {
#ifdef QUORVANE_HAVE_SDL
    backend = platform::MakeSdlBackend(options.window, config);
    // The window's games go to the hall of fame, each checked first (by a
    // process of its own, which only the POSIX build starts so far).
#ifndef _WIN32
    if (backend && !config.watch) {  // a watched game is a kept one again, never a new one
      const std::filesystem::path hall = platform::HallDirectory();
      platform::KeepRecords(hall, ChildChecker(platform::ExecutableFile(), config.dataDir, hall));
    }
#endif
#endif
    if (!backend) {
      platform::session::Discard();
      std::fprintf(stderr, "no display available; use --headless to run without one\n");
      return 1;
    }
  }
#endif

  platform::Configure(std::move(config));
  platform::Start(std::move(backend));
  const auto wallStart = std::chrono::steady_clock::now();
  const int code = RunProgramLoop();
  if (options.timedemo) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const uint32_t frames = game::PlayFrames;
    std::fprintf(stderr, "timedemo: %u frames, %llu ticks, %.3f s, %.1f \u00b5s/frame\n", frames,
                 static_cast<unsigned long long>(host::Tick()), seconds, frames ? seconds * 1e6 / frames : 0.0);
  }
  return platform::Finish(code);
}
