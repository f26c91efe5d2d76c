// The machine hash and --verify: the canonical form holds every byte of the
// machine and the program's memory and is the same in every build; --verify
// replays a state or a recording and says, in one line and its status, where
// it ends, the whole state's hash there and whether a state matched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <regex>
#include <string>
#include <type_traits>
#include <vector>

#include "game/state.h"
#include "keyboard/keyboard.h"
#include "machine_hash.h"
#include "platform/backend.h"
#include "program.h"
#include "support/harness.h"

namespace {

// Zeroes every field the form visits, nested values through their Fields.
struct Zeroer {
  template <class T>
  void operator()(const T& field) {
    using U = std::remove_cv_t<T>;
    auto& v = const_cast<U&>(field);
    if constexpr (std::is_array_v<U> && std::is_class_v<std::remove_all_extents_t<U>>) {
      for (auto& e : v) (*this)(e);
    } else if constexpr (std::is_class_v<U>) {
      Fields(v, *this);
    } else {
      std::memset(const_cast<void*>(static_cast<const volatile void*>(&v)), 0, sizeof v);
    }
  }
};

// Raw storage for one T, every byte `fill`.
struct Storage {
  explicit Storage(size_t size, int fill) : bytes(static_cast<unsigned char*>(::operator new(size))) {
    std::memset(bytes, fill, size);
  }
  ~Storage() { ::operator delete(bytes); }
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;
  unsigned char* bytes;
};

// The offset of the first byte of T outside its padding that the form leaves
// out, or -1. Padding is told by construction: a value-initialised T has it
// zeroed, a default-initialised one leaves the storage's bytes there, and
// every field of the state has an initialiser, so the two differ only there.
template <class T>
long FirstByteLeftOut() {
  static_assert(std::is_trivially_destructible_v<T>);
  Storage zeroed(sizeof(T), 0xAA), left(sizeof(T), 0xAA), visited(sizeof(T), 0xFF);
  new (zeroed.bytes) T();
  new (left.bytes) T;
  Zeroer{}(*reinterpret_cast<T*>(visited.bytes));
  for (size_t i = 0; i < sizeof(T); ++i)
    if (visited.bytes[i] != 0 && zeroed.bytes[i] == left.bytes[i]) return static_cast<long>(i);
  return -1;
}

TEST(MachineHash, TheFormHoldsEveryByteOfTheStateButPadding) {
  EXPECT_EQ(FirstByteLeftOut<host::Machine>(), -1) << "a field of host::Machine is not in the form";
  EXPECT_EQ(FirstByteLeftOut<game::Memory>(), -1) << "a field of game::Memory is not in the form";
  EXPECT_EQ(FirstByteLeftOut<gfx::Memory>(), -1) << "a field of gfx::Memory is not in the form";
  EXPECT_EQ(FirstByteLeftOut<keyboard::Memory>(), -1) << "a field of keyboard::Memory is not in the form";
}

TEST(MachineHash, AnyChangeChangesItAndAStateAtPowerOnHasAFixedOne) {
  auto machine = std::make_unique<host::Machine>();
  auto memory = std::make_unique<game::ProgramMemory>();
  // Fixed across builds and platforms: a state saved by one is checked by
  // another. A change of the form changes kMachineFormTag, and this.
  const uint64_t fresh = MachineHash(*machine, *memory);
  EXPECT_EQ(fresh, 0xab8e4ed34b98b4beULL) << std::hex << fresh;
  const struct {
    const char* what;
    std::function<void(host::Machine&, game::ProgramMemory&)> change;
  } cases[] = {
      {"a byte of display memory", [](host::Machine& m, game::ProgramMemory&) { m.display[65535] = 1; }},
      {"a DAC component", [](host::Machine& m, game::ProgramMemory&) { m.dac[255][2] = 63; }},
      {"the heap in use", [](host::Machine& m, game::ProgramMemory&) { m.memoryInUse = 64000; }},
      {"the game's key handler installed",
       [](host::Machine& m, game::ProgramMemory&) { m.keyVector = &keyboard::KeyHandler; }},
      {"a key in the BIOS buffer", [](host::Machine& m, game::ProgramMemory&) { m.keyboard.buffer[15] = 0x1C0D; }},
      {"the last trail point", [](host::Machine&, game::ProgramMemory& p) { p.game.TrailY[1000] = 1; }},
      {"the head's last bit", [](host::Machine&, game::ProgramMemory& p) { p.game.HeadX = 1.0 / 1024; }},
      {"the random state", [](host::Machine&, game::ProgramMemory& p) { p.game.RandomState ^= 1; }},
      {"the draw page's last byte",
       [](host::Machine&, game::ProgramMemory& p) { p.gfx.OffscreenPages[0].bytes[63999] = 1; }},
      {"a font held", [](host::Machine&, game::ProgramMemory& p) { p.gfx.FontData.held = true; }},
      {"a key held in play", [](host::Machine&, game::ProgramMemory& p) { p.keyboard.KeyTable[75] = 1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = std::make_unique<host::Machine>(*machine);
    auto p = std::make_unique<game::ProgramMemory>(*memory);
    c.change(*m, *p);
    EXPECT_NE(MachineHash(*m, *p), fresh);
  }
}

// A headless backend that does something at each refresh.
class Probe final : public platform::Backend {
 public:
  std::function<void(uint64_t tick)> atRefresh;
  bool Live() const override { return false; }
  void Poll() override { atRefresh(host::Tick()); }
};

struct Cut {
  uint64_t tick = 0;
  std::string state;
  uint64_t machineHash = 0;
};

// The demo's state at the menu, once it has been shown a while from refresh
// `from` on, and the machine hash of the run there.
Cut DemoCutAtTheMenu(uint64_t from) {
  support::TempDir dir;
  Cut cut;
  auto probe = std::make_unique<Probe>();
  int onMenu = 0;
  probe->atRefresh = [&](uint64_t t) {
    // The tenth refresh there: past the keys that brought the menu up.
    if (t < from || cut.tick || game::Showing != game::Screen::Menu || ++onMenu < 10) return;
    cut.tick = t;
    cut.state = platform::CurrentState();
    cut.machineHash = MachineHash();
    platform::RequestQuit();
  };
  platform::Config config;
  config.script = platform::ParseScript(support::ReadFile(support::SourceDir() / "data" / "demo.txt"), "demo.txt");
  config.dataDir = support::DataSetDir().string();
  config.startDir = dir.path.string();
  config.clock = config.script.clock;
  RunFromPowerOn(config, std::move(probe));
  return cut;
}

std::string Hex(uint64_t value) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(value));
  return hex;
}

// `state` with `from` and `to` swapped in every key event.
std::string Swapped(std::string state, const std::string& from, const std::string& to) {
  const std::regex edge("^(down|up|repeat) (" + from + "|" + to + ")( |$)", std::regex::multiline);
  std::string out;
  auto rest = state.cbegin();
  for (std::sregex_iterator it(state.begin(), state.end(), edge), end; it != end; ++it) {
    out.append(rest, it->prefix().second);
    out += it->str(1) + " " + (it->str(2) == from ? to : from) + it->str(3);
    rest = it->suffix().first;
  }
  return out.append(rest, state.cend());
}

// The recording of a session of `script`, stopped by a signal as refresh
// `stopAt` begins (0: run to its own end).
std::string RecordingOf(const std::string& script, uint64_t stopAt) {
  support::TempDir dir;
  auto probe = std::make_unique<Probe>();
  probe->atRefresh = [stopAt](uint64_t t) {
    if (stopAt != 0 && t == stopAt) platform::RequestQuit(platform::Ending::Signal);
  };
  platform::Config config;
  config.script = platform::ParseScript(script, "script.txt");
  config.dataDir = support::DataSetDir().string();
  config.startDir = dir.path.string();
  config.record = (dir.path / "record.txt").string();
  RunFromPowerOn(config, std::move(probe));
  return support::ReadFile(dir.path / "record.txt");
}

// `text` with the `from` of its last line replaced by `to`.
std::string EndEdited(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from, text.rfind("\nend ") + 1);
  return at == std::string::npos ? "" : text.replace(at, from.size(), to);
}

TEST(Verify, SaysWhereAFileEndsItsMachineHashThereAndWhetherAStateMatched) {
  // At the menu after the first games: the steering is behind it.
  const Cut cut = DemoCutAtTheMenu(2500);
  ASSERT_FALSE(cut.state.empty());
  const std::string tick = std::to_string(cut.tick), hash = Hex(cut.machineHash);
  // The end line: state-end TICK PICTURE MACHINE.
  const size_t picture = cut.state.find(' ', cut.state.rfind("state-end ") + 10) + 1, machine = picture + 17;
  ASSERT_EQ(cut.state.substr(machine, 16), hash);
  auto edited = [&cut](size_t at) {
    std::string s = cut.state;
    s[at] = s[at] == '0' ? '1' : '0';
    return s;
  };
  const std::string older = cut.state.substr(0, machine - 1) + "\n";
  std::string otherData = cut.state;
  const size_t data = otherData.find("state-data ") + 11;
  otherData[data] = otherData[data] == '0' ? '1' : '0';
  const std::string line = "'file.txt': tick " + tick + ", machine ";
  // A session that played level 1, died and went back to the menu, stopped
  // there by a signal; and one whose input ran out at the menu.
  const std::string died =
      "wait 30\npress Space\nwait 160\npress Enter\nwait 40\npress Enter\nwait 600\npress Space\n"
      "wait 100\npress Enter\nwait 300\n";
  const std::string signalled = RecordingOf(died, 1000), ranOut = RecordingOf("wait 30\npress Space\nwait 200\n", 0);
  const std::regex endLine("\nend ([0-9]+) [a-z]+ ([0-9a-f]{16})\n$");
  std::smatch signalEnd, inputEnd;
  ASSERT_TRUE(std::regex_search(signalled, signalEnd, endLine)) << signalled;
  ASSERT_TRUE(std::regex_search(ranOut, inputEnd, endLine)) << ranOut;
  const std::string signalHash = signalEnd.str(2), inputTick = inputEnd.str(1);
  EXPECT_EQ(signalEnd.str(1), "1000");
  const std::string recorded = "'file.txt': tick 1000, machine ";
  const struct {
    const char* what;
    std::string text;  // empty: no file
    int status;
    std::string line;                      // a pattern of stdout's one line, or of stderr's on status 2
    std::vector<std::string> remove = {};  // data files left out
  } cases[] = {
      {"the demo, a recording", support::ReadFile(support::SourceDir() / "data" / "demo.txt"), 0,
       "'file.txt': tick 6521, machine [0-9a-f]{16}, score [0-9]+, replayed\n"},
      {"the demo without its font",
       support::ReadFile(support::SourceDir() / "data" / "demo.txt"),
       1,
       "'file.txt': tick [0-9]+, machine [0-9a-f]{16}, score 0, stopped with status 66\n",
       {"bold.fnt"}},
      {"a state of it", cut.state, 0, line + hash + ", score [0-9]+, matched\n"},
      {"the state with its machine hash edited", edited(machine), 1,
       line + hash + ", score [0-9]+, differs: the machine comes out as " + hash + ", not [0-9a-f]{16}\n"},
      {"the state with its picture hash edited", edited(picture), 1,
       line + hash + ", score [0-9]+, differs: the picture comes out as [0-9a-f]{16}, not [0-9a-f]{16}\n"},
      // The menu's picture comes out the same; the machine (the trail, the
      // score, the random state) does not.
      {"the state with every Left and Right swapped", Swapped(cut.state, "Left", "Right"), 1,
       line + "[0-9a-f]{16}, score [0-9]+, differs: the machine comes out as [0-9a-f]{16}, not " + hash + "\n"},
      {"a state of an older version, without the machine hash", older, 0,
       line + hash + ", score [0-9]+, matched on its picture alone \\(it keeps no machine hash\\)\n"},
      {"a state of another data set", otherData, 2, "quorvane: can't verify 'file.txt': saved with another data set\n"},
      {"a recording of a session stopped by a signal", signalled, 0, recorded + signalHash + ", score 2840, matched\n"},
      {"the recording with its end's machine hash edited", EndEdited(signalled, signalHash, "0123456789abcdef"), 1,
       recorded + signalHash + ", score 2840, differs: the machine comes out as " + signalHash +
           ", not 0123456789abcdef\n"},
      {"the recording of an older version, whose end keeps no machine hash", EndEdited(signalled, " " + signalHash, ""),
       0, recorded + signalHash + ", score 2840, matched on its end's tick alone \\(it keeps no machine hash\\)\n"},
      {"a recording whose input ran out", ranOut, 0,
       "'file.txt': tick " + inputTick + ", machine " + inputEnd.str(2) + ", score 0, matched\n"},
      {"the recording saying its game quit there", EndEdited(ranOut, " input ", " quit "), 1,
       "'file.txt': tick " + inputTick + ", machine [0-9a-f]{16}, score 0, differs: the session ended at tick " +
           inputTick + " \\(quit\\), the replay at tick " + inputTick + " \\(input\\)\n"},
      {"a recording past a day of play", "wait 6055457\nend 6055457 window\n", 2,
       "quorvane: can't verify 'file.txt': it ends at tick 6055457, past a day of play .*\n"},
      {"no file", "", 2, "file.txt:0: can't read the file: .*\n"},
  };
  auto verify = [](const std::string& text, const std::vector<std::string>& remove = {}) {
    support::TempDir dir;
    support::RunOptions options;
    options.remove = remove;
    support::PutDataSet(options, dir);
    if (!text.empty()) std::ofstream(dir.path / "file.txt", std::ios::binary) << text;
    return support::RunCommandLine({"--verify", "file.txt", "--data-dir", "."}, dir);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const support::Run run = verify(c.text, c.remove);
    EXPECT_EQ(run.exitCode, c.status) << run.err;
    EXPECT_TRUE(std::regex_match(c.status == 2 ? run.err : run.out, std::regex(c.line)))
        << "stdout: " << run.out << "stderr: " << run.err;
    // A run whose input ran out says so, as on the command line.
    if (c.status == 0 && c.text != ranOut) EXPECT_EQ(run.err, "");
  }
}

}  // namespace
