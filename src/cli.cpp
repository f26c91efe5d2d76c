#include "cli.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "datadir.h"

#ifndef QUORVANE_VERSION
#define QUORVANE_VERSION "0"
#endif

std::string UsageText() {
  return "Usage: quorvane [OPTION]...\n"
         "Steer a worm that never stops moving through nine levels (320x200, 256 colours, 70 Hz).\n"
         "\n"
         "  -h, --help             show this help and exit\n"
         "      --version          show the version and exit\n"
         "      --headless         run without a window, as fast as possible; text goes to stdout\n"
         "      --input FILE       play the key events of an input script or recording\n"
         "      --data-dir DIR     read the game's data files from DIR\n"
         "      --record FILE      write every key event received, with its tick, as a script\n"
         "      --hash-log FILE    write one line per refresh: the tick and a hash of the screen\n"
         "      --shot-at TICK:FILE  a PNG of the screen at refresh TICK, from 1 (repeatable)\n"
         "      --timedemo         with --headless and --input: print frames and time per frame\n"
         "      --video FILE       the picture as a video, one frame per refresh at 70.086 Hz:\n"
         "                         .mkv lossless at 640x400, .mp4 (H.264) or .webm (VP9) at 1280x960\n"
         "      --video-scale N    the video at N times 320x200 (1..8), shown at 4:3\n"
         "      --video-size WxH   the video at W x H pixels, the 4:3 picture centred in it\n"
         "      --fullscreen       start in desktop fullscreen (Alt+Enter toggles)\n"
         "      --windowed         start in a window\n"
         "      --scale N          initial window size: N times 320x240\n"
         "      --aspect MODE      4:3 (default: pixels as tall as on a CRT) or none (square)\n"
         "      --integer-scale    scale by whole multiples only\n"
         "      --present MODE     vsync (default: at the display's refresh) or dos-rate (every 70 Hz refresh)\n"
         "      --pause-on-focus-loss, --no-pause-on-focus-loss\n"
         "                         hold the game (or not) while another window has the focus\n"
         "\n"
         "Keys: Left and Right steer; Up, Down and Enter choose in the menus; Esc ends a game;\n"
         "B leaves the options. The window keeps Pause (hold or resume the game), Alt+Enter\n"
         "(fullscreen) and F12 (a screenshot) for itself; losing the focus pauses too.\n"
         "A game controller plays as keys: D-pad and left stick the arrows, A Enter, B Esc,\n"
         "X and Y Space, Start the pause.\n"
         "\n"
         "Settings: $XDG_CONFIG_HOME/quorvane/quorvane.conf (~/.config/quorvane/quorvane.conf),\n"
         "key = value lines: fullscreen, scale, aspect, integer-scale, present,\n"
         "pause-on-focus-loss; KEY = KEY rewires a key (A = Left); pad-INPUT = KEY, pause or\n"
         "none maps a controller input (a b x y back guide start left-stick right-stick\n"
         "left-shoulder right-shoulder up down left right). The command line wins.\n"
         "\n"
         "The game's files are read from --data-dir DIR when given; else from the\n"
         "working directory when it holds QUORVA.INI; else from the installed\n"
         "share/quorvane beside the program's bin/ directory. Names match in any case.\n"
         "\n"
         "Exit status: 0 on an orderly end (quitting, a closed window, a stop signal),\n"
         "1 when no display can be opened or the connection to it is lost, 2 for a bad\n"
         "command line, input script or output file, 3 when the input script ran out,\n"
         "66 when a data file is missing or unreadable, 74 when an output failed to be\n"
         "written, 100/106/203/215 after a runtime error of that number.\n";
}

namespace {

[[noreturn]] void Bad(const std::string& message) {
  std::fprintf(stderr, "quorvane: %s\n%s", message.c_str(), UsageText().c_str());
  std::exit(2);
}

// A mistake the usage wouldn't help with: the one line alone.
[[noreturn]] void BadValue(const std::string& message) {
  std::fprintf(stderr, "quorvane: %s\n", message.c_str());
  std::exit(2);
}

}  // namespace

Options ParseCommandLine(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view inlineValue;
    bool hasInline = false;
    if (arg.substr(0, 2) == "--") {
      if (size_t eq = arg.find('='); eq != std::string_view::npos) {
        inlineValue = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        hasInline = true;
      }
    }
    auto value = [&]() -> std::string {
      if (hasInline) return std::string(inlineValue);
      if (i + 1 >= argc) Bad("option '" + std::string(arg) + "' needs an argument");
      return argv[++i];
    };
    auto noValue = [&] {
      if (hasInline) Bad("option '" + std::string(arg) + "' takes no argument");
    };
    // An empty name would silently mean "none" (or the working directory).
    auto nonEmpty = [&](const char* what) {
      std::string v = value();
      if (v.empty()) Bad("option '" + std::string(arg) + "' needs " + what + ", not an empty argument");
      return v;
    };
    if (arg.size() < 2 || arg[0] != '-') {
      Bad("unexpected argument '" + std::string(argv[i]) + "': quorvane takes options only");
    } else if (arg == "-h" || arg == "--help") {
      noValue();
      std::fputs(UsageText().c_str(), stdout);
      std::exit(0);
    } else if (arg == "--version") {
      noValue();
      std::printf("quorvane %s\n", QUORVANE_VERSION);
      std::exit(0);
    } else if (arg == "--headless") {
      noValue();
      o.headless = true;
    } else if (arg == "--input") {
      o.input = nonEmpty("a file name");
    } else if (arg == "--data-dir") {
      o.dataDir = nonEmpty("a directory");
    } else if (arg == "--record") {
      o.record = nonEmpty("a file name");
    } else if (arg == "--hash-log") {
      o.hashLog = nonEmpty("a file name");
    } else if (arg == "--shot-at") {
      std::string v = value();
      size_t colon = v.find(':');
      uint64_t tick = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + (colon == std::string::npos ? v.size() : colon), tick);
      if (colon == std::string::npos || ec != std::errc{} || p != v.data() + colon || colon + 1 >= v.size())
        Bad("--shot-at wants TICK:FILE");
      // Refreshes are counted from 1, as in the hash log: the machine starts at
      // time 0, inside no refresh, and the first one it reaches is tick 1.
      if (tick == 0) Bad("--shot-at wants a TICK of 1 or more: the first refresh is tick 1");
      o.shots.push_back({tick, v.substr(colon + 1)});
    } else if (arg == "--video") {
      o.video = nonEmpty("a file name");
    } else if (arg == "--video-scale") {
      std::string v = value();
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), o.videoScale);
      if (ec != std::errc{} || p != v.data() + v.size() || o.videoScale < 1 || o.videoScale > 8)
        Bad("--video-scale wants a number 1..8");
    } else if (arg == "--video-size") {
      std::string v = value();
      const char* end = v.data() + v.size();
      auto [x, ec] = std::from_chars(v.data(), end, o.videoWidth);
      auto [p, ec2] =
          x < end && *x == 'x' ? std::from_chars(x + 1, end, o.videoHeight) : std::from_chars(end, end, o.videoHeight);
      if (ec != std::errc{} || ec2 != std::errc{} || p != end || o.videoWidth < 16 || o.videoHeight < 16 ||
          o.videoWidth > 7680 || o.videoHeight > 4320)
        Bad("--video-size wants WIDTHxHEIGHT, from 16x16 to 7680x4320");
    } else if (arg == "--timedemo") {
      noValue();
      o.timedemo = true;
    } else if (arg == "--fullscreen") {
      noValue();
      o.window.fullscreen = true;
    } else if (arg == "--windowed") {
      noValue();
      o.window.fullscreen = false;
    } else if (arg == "--scale") {
      std::string v = value();
      int n = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (ec != std::errc{} || p != v.data() + v.size() || n < 1 || n > 16) Bad("--scale wants a number 1..16");
      o.window.scale = n;
    } else if (arg == "--aspect") {
      std::string v = value();
      if (v != "4:3" && v != "none") Bad("--aspect wants 4:3 or none");
      o.window.aspect = v;
    } else if (arg == "--integer-scale") {
      noValue();
      o.window.integerScale = true;
    } else if (arg == "--pause-on-focus-loss" || arg == "--no-pause-on-focus-loss") {
      noValue();
      o.window.pauseOnFocusLoss = arg == "--pause-on-focus-loss";
    } else if (arg == "--present") {
      std::string v = value();
      if (v != "vsync" && v != "dos-rate") Bad("--present wants vsync or dos-rate");
      o.window.present = v;
    } else {
      Bad("unknown option '" + std::string(argv[i]) + "'");
    }
  }
  if (o.timedemo && (!o.headless || o.input.empty())) Bad("--timedemo needs --headless and --input");
  if ((o.videoScale || o.videoWidth) && o.video.empty()) Bad("--video-scale and --video-size need --video");
  if (o.videoScale && o.videoWidth) Bad("--video-scale and --video-size exclude each other");
  if (o.dataDir) {
    if (std::string problem = DataDirectoryProblem(*o.dataDir); !problem.empty())
      BadValue("--data-dir '" + *o.dataDir + "': " + problem);
  }
  return o;
}
