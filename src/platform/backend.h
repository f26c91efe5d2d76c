// backend.h — what sits behind host.h: the machine's state for backends to show,
// the backend interface, and the way a backend feeds key events in.
//
// Usage (main): host::Configure(config); host::Start(backend); run the program;
// host::Finish(code) in every case. A backend implements Backend; the headless one
// does nothing but let time run, the SDL one presents, paces and reads the keyboard.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "host/keys.h"
#include "platform/session/script.h"

namespace host {

struct TextCell {
  uint8_t character = ' ';
  uint8_t attribute = 7;
};
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

// The whole emulated machine, readable by backends for presenting.
struct Machine {
  uint64_t now = 0;
  uint8_t mode = 3;
  uint8_t display[kDisplayMemorySize] = {};
  uint8_t dac[256][3] = {};
  TextCell text[kTextRows][kTextColumns];
  int cursorRow = 0, cursorColumn = 0;
  uint8_t textAttribute = 7;
  bool cursorVisible = true;
};
const Machine& GetMachine();

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool Live() const = 0;          // paced against the real clock, real key events
  virtual void Poll() {}                  // at the start of each refresh: the OS's events into DeliverKey
  virtual void Refresh(uint64_t tick) {}  // a refresh has begun: present, pace
  virtual void Shutdown(int code, std::string_view message) {}  // message: the stop's text, if any
};

struct ShotAt {
  uint64_t tick;
  std::string file;
};

struct Config {
  std::string dataDir = ".";
  std::string startDir = ".";      // where relative shot files go
  std::optional<TimeOfDay> clock;  // start time of day; default: 0 headless, the real one live
  Script script;
  std::string hashLog;                  // --hash-log FILE
  std::string record;                   // --record FILE
  std::vector<ShotAt> shots;            // --shot-at TICK:FILE
  std::string video;                    // --video FILE
  int videoScale = 0;                   // --video-scale N
  int videoWidth = 0, videoHeight = 0;  // --video-size WxH
};

// Exit statuses of the host's own beside the program's: a display lost while
// the window was open, and an output of the run that could not be written.
inline constexpr int kDisplayLostStatus = 1;
inline constexpr int kOutputFailedStatus = 74;

void Configure(Config config);
void Start(std::unique_ptr<Backend> backend);
Backend* CurrentBackend();
// Orderly end: key line back to the BIOS, stdout flushed, the backend shut down
// (shown the last message when the stop had one). Returns the code for main().
int Finish(int code);

// True from Start until Finish has shut the backend down.
bool Running();
// The exit code of the stop under way (0 until Finish begins).
int StopCode();
// Ends the process at once, from any thread and any state, without unwinding
// and without the backend's teardown: stdout and the run's logs are flushed
// unless another thread is in the middle of writing them. For a stop that
// can't wait for the program (a lost display, a signal while a read blocks).
[[noreturn]] void AbandonRun(int code);

// A key went down or up. `character` is the BIOS character the player's layout
// gives (-1: take it from the US layout). `repeat` marks typematic repeats.
void DeliverKey(KeyCode key, bool down, int character = -1, bool repeat = false);
// An orderly stop asked for from outside (window closed, SIGINT, SIGTERM): the
// next host wait ends the program with exit code 0.
void RequestQuit();
// A stop has been asked for and the program has not reached it yet (a backend
// holding the machine, paused, lets go then).
bool QuitRequested();

// The current state as a hash (display and DAC in mode 19, the text screen in mode 3).
uint64_t StateHash();
// Writes what the screen shows as a PNG: indexed 320x200 in mode 19, the rendered
// text screen in mode 3. Returns false when the file can't be written.
bool WriteScreenshot(const std::string& path);

// Tests: limit the heap that AllocateBlock can hand out (SIZE_MAX: no limit).
void SetMemoryLimit(size_t bytes);
// Tests: reset the whole machine to its power-on state (mode 3, empty buffers, time 0).
void ResetMachine();

}  // namespace host
