// script.h — input scripts: key events and screenshots on a timeline of refresh ticks.
//
// Usage: platform::Script s = platform::ParseScript(text, "demo.txt"); it throws
// ScriptError with "FILE:LINE: what is wrong" for a malformed script. One command
// per line, '#' starts a comment:
//   clock HH:MM:SS.CC   start time of day (first command only)
//   language fi|en      the menus' language (before any wait, key or shot)
//   wait N              N refresh ticks pass (N up to 100 000 000)
//   press KEY           down now, up one tick later; the script goes on after that tick
//   hold KEY N          down now, up N ticks later; the script goes on after that
//   down KEY / up KEY   one edge, no time passes (an optional third field is the
//                       CP437 character the key gave, for recordings of other layouts)
//   repeat KEY          a down edge that is the typematic repeat of a held key (the
//                       same optional character); it doesn't toggle CapsLock or NumLock
//   type TEXT           each character pressed and released in turn, one tick each
//   shot FILE           a PNG of the screen as shown now
//   end TICK HOW [HEX]  the session ended at TICK (where the timeline has got
//                       to), and how: window, signal, stdout, quit or input,
//                       with the machine hash there; the last command of a
//                       recording
// A save state (platform/session/state.h) is such a script with a header and
// an end mark, which replays as any script does:
//   state-version V     the program's version that wrote it    } before clock
//   state-data HEX NAME...  the fingerprint, 16 digits, of the } and every event
//                       data files named (none named: the six of state.h)
//   state-end TICK HASH the refresh it ends at, which the timeline must have
//                       reached, and PictureHash() there; the last command
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "host/keys.h"

namespace platform {
using namespace ::host;

// One event of a script: 16 bytes, so that a script of millions of key edges
// (a state of a long session, every event the run keeps) stays small. A
// shot's file name is kept beside the events, in Script::shotFiles.
struct ScriptAction {
  enum Kind : uint8_t { KeyDown, KeyUp, Shot };
  uint64_t tick = 0;
  Kind kind = KeyDown;
  bool repeat = false;  // for KeyDown: a typematic repeat of a key already down
  KeyCode key = 0;
  union {
    int32_t character = -1;  // for a key edge: the BIOS character when it differs from the US layout, else -1
    uint32_t shot;           // for Shot: its file's index in Script::shotFiles
  };
};
static_assert(sizeof(ScriptAction) == 16);

// A save state's header and end mark, as the script carries them.
struct StateMark {
  std::string version;  // state-version
  std::string data;     // state-data, 16 lower-case hex digits
  // The data files it fingerprints, as the program named them; none: the six
  // of kStateDataFiles (a state of a version that named none).
  std::vector<std::string> dataFiles;
  uint64_t endTick = 0;
  uint64_t hash = 0;                // the picture's hash at endTick (PictureHash)
  std::optional<uint64_t> machine;  // the whole machine's there, when the state keeps it
  bool operator==(const StateMark&) const = default;
};

// How a session ended, as a recording's end line tells it. The first three
// are stops asked for from outside, taken at the start of a refresh: the
// window closed, a stop signal, standard output's reader gone. `Quit` is the
// program's own exit (whatever its status), `Input` the input script run out.
enum class Ending : uint8_t { Window, Signal, Stdout, Quit, Input };
std::string_view EndingName(Ending how);
// A stop from outside: its replay ends the run at the end's refresh.
inline bool FromOutside(Ending how) { return how == Ending::Window || how == Ending::Signal || how == Ending::Stdout; }

struct ScriptEnd {
  uint64_t tick = 0;
  Ending how = Ending::Quit;
  // The machine hash there (machine_hash.h) as the session ended: what
  // `--verify` checks a replay's end against. Recordings made before the end
  // line carried it have none.
  std::optional<uint64_t> machine;
  bool operator==(const ScriptEnd&) const = default;
};

struct Script {
  std::optional<TimeOfDay> clock;
  std::optional<uint8_t> language;     // 0 Finnish, 1 English (platform/language.h)
  std::optional<StateMark> state;      // a save state's: all three of its commands were there
  std::optional<ScriptEnd> end;        // a recording's end line
  std::vector<ScriptAction> actions;   // in tick order
  std::vector<std::string> shotFiles;  // the files of the Shot actions (ScriptAction::shot)
  uint64_t endTick = 0;                // the tick the script's timeline reaches (a final wait counts)
};

// Bounds that keep a file that is no script from taking the machine's memory:
// a script of 16 MiB holds days of play even as a recording of fast typing.
inline constexpr size_t kMaxScriptBytes = size_t{16} << 20;
inline constexpr size_t kMaxScriptActions = size_t{1} << 22;
inline constexpr uint64_t kMaxScriptCount = 100'000'000;  // the largest N of wait and hold (16 days of ticks)

struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

Script ParseScript(std::string_view text, std::string_view fileName);
// Reads a script's file, at most kMaxScriptBytes of it: "" and the text, or
// why not. `regularOnly` (a save state's file) opens it without blocking and
// refuses anything but a regular file: a FIFO would hold the game until a
// writer came, a directory or a device never gives a state.
std::string ReadScriptFile(const std::string& path, std::string* text, bool regularOnly = false);
// Reads the file and parses it; ScriptError "FILE:0: why" when it can't be read.
Script LoadScript(const std::string& path, bool regularOnly = false);
std::optional<TimeOfDay> ParseClock(std::string_view text);

}  // namespace platform
