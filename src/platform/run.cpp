// The run around the machine: the backend, the input script's playback, the
// session's outputs, the stdout echo of the text console and the stop.
#include "platform/run.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/session/session.h"
#include "platform/testing.h"

namespace host {
namespace {

inline constexpr uint64_t kNoInputLimitTicks = 42052;  // ten minutes of refreshes

Config config;
std::unique_ptr<Backend> backend;

// ---- script playback and the end of input ----
size_t nextAction = 0;
uint64_t lastInputTick = 0;
volatile std::sig_atomic_t quitRequested = 0;
std::atomic<bool> running = false;  // from Start until Finish is done
std::atomic<int> stopCode = 0;      // the code of the stop under way

// ---- stdout echo of the text console ----
bool stdoutLineOpen = false;
bool stdoutGone = false;      // a write failed: nothing more goes there
bool stdoutTerminal = false;  // stdout was a terminal when the run began
std::string stopMessage;      // text written since the last clear, for a message box

bool Headless() { return !backend || !backend->Live(); }

// The script is over once its last action has run and its last tick has come.
bool ScriptExhausted() { return nextAction >= config.script.actions.size() && Tick() >= config.script.endTick; }

[[noreturn]] void InputEnded() {
  std::fprintf(stderr, "input ended at tick %llu\n", static_cast<unsigned long long>(Tick()));
  Exit(3);
}

// After writing to stdout. A reader that went away (a closed pipe, a terminal
// that hung up) ends the run as a stop asked for from outside would; any other
// failure is an output that failed.
void CheckStdout() {
  if (stdoutGone || !std::ferror(stdout)) return;
  stdoutGone = true;
  if (errno == EPIPE || (errno == EIO && stdoutTerminal))
    RequestQuit();
  else
    session::OutputFailed("standard output", errno);
}

void PutStdout(std::string_view text) {
  if (stdoutGone) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  CheckStdout();
}

void FlushStdout() {
  if (stdoutGone) return;
  std::fflush(stdout);
  CheckStdout();
}

void EndStdoutLine() {
  if (stdoutLineOpen) {
    PutStdout("\n");
    stdoutLineOpen = false;
  }
}

void RunScriptActions() {
  const uint64_t tick = Tick();
  while (nextAction < config.script.actions.size() && config.script.actions[nextAction].tick <= tick) {
    const ScriptAction& a = config.script.actions[nextAction++];
    if (a.kind == ScriptAction::Shot) {
      session::Shot(a.file);
    } else {
      DeliverKey(a.key, a.kind == ScriptAction::KeyDown, a.character, a.repeat);
    }
  }
}

class Run final : public MachineHooks {
 public:
  void RefreshBegins(uint64_t tick) override {
    session::OnRefresh(tick);
    if (backend) backend->Refresh(tick);
    // The backend's events are handed over here and nowhere else: a recording
    // keeps only an event's tick, and a replay delivers a tick's events at its
    // first host call, which is this one. Delivered at any later call, a key
    // pressed and released within one refresh could be seen down live and never
    // in the replay. A live backend sleeps in Refresh until the refresh is due,
    // so what arrived meanwhile is delivered as soon as before; only an event
    // that arrives during the tick's own work waits for the next refresh.
    RunScriptActions();
    if (backend) backend->Poll();
    Pump();
    if (Headless() && ScriptExhausted() && tick - lastInputTick >= kNoInputLimitTicks) InputEnded();
  }

  // Script events that are due and a requested stop.
  void Pump() override {
    RunScriptActions();
    if (quitRequested) {
      quitRequested = 0;
      Exit(0);
    }
  }

  // Headless, a key read that waits on an exhausted script ends the run.
  void WaitingForKey() override {
    if (Headless() && ScriptExhausted()) InputEnded();
  }

  void KeyDelivered(KeyCode key, bool down, int character, bool repeat) override {
    lastInputTick = Tick();
    session::OnKey(key, down, character, repeat);
  }

  void ConsoleClear() override {
    EndStdoutLine();
    stopMessage.clear();
  }

  void ConsoleWrite(std::string_view utf8) override {
    PutStdout(utf8);
    stopMessage += utf8;
    if (!utf8.empty()) stdoutLineOpen = true;
  }

  void ConsoleNewLine() override {
    PutStdout("\n");
    FlushStdout();
    stdoutLineOpen = false;
    stopMessage += '\n';
  }

  std::string DataDirectory() const override { return config.dataDir; }
};

Run run;

}  // namespace

void Configure(Config c) {
  config = std::move(c);
  SetMachineHooks(&run);
}

void Start(std::unique_ptr<Backend> b) {
  SetMachineHooks(&run);
  SetTimeOfDayAtStart(config.clock.value_or(TimeOfDay{0, 0, 0, 0}));
  SetMenuLanguage(config.language.value_or(0));
  backend = std::move(b);
  stopCode = 0;
  running = true;
  stdoutTerminal = isatty(STDOUT_FILENO) != 0;
  session::Begin(config);
}

Backend* CurrentBackend() { return backend.get(); }

int Finish(int code) {
  SetKeyVector(nullptr);
  EndStdoutLine();
  FlushStdout();
  // An output that failed makes an otherwise orderly end a failure; a run-time
  // error keeps its own number.
  if (!session::End() && (code == 0 || code == 3)) code = kOutputFailedStatus;
  stopCode = code;
  if (backend) {
    backend->Shutdown(code, stopMessage);
    backend.reset();
  }
  running = false;
  return code;
}

bool Running() { return running; }

void AbandonRun(int code) {
  if (ftrylockfile(stdout) == 0) {
    std::fflush(stdout);
    funlockfile(stdout);
  }
  // An output that never took its line makes the end a failed output.
  if (session::Abandon() && (code == 0 || code == 3)) code = kOutputFailedStatus;
  std::_Exit(code);
}

int StopCode() { return stopCode; }

void RequestQuit() { quitRequested = 1; }
bool QuitRequested() { return quitRequested != 0; }

void ResetRun() {
  nextAction = 0;
  lastInputTick = 0;
  quitRequested = 0;
  stdoutLineOpen = false;
  stdoutGone = false;
  stopMessage.clear();
}

}  // namespace host
