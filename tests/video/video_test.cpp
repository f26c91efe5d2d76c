// --video: the frames of a replay against its shots and its hash log, the
// containers' sizes and timing as ffprobe reads them, and the ways a video can
// fail, each leaving a file that plays. FFmpeg's command-line tools read the
// files; without them these tests are skipped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/spawn.h"
#include "support/harness.h"

namespace fs = std::filesystem;

namespace {

// Title, menu, a short game, its results in text, the quit and the credits in text: 856 refreshes.
const std::string kScript =
    "wait 5\npress Space\nwait 200\npress Enter\nwait 60\nhold Enter 2\nwait 10\nhold Esc 3\nwait 400\n"
    "press Space\nwait 20\npress Space\nwait 60\n"
    "press Down\npress Down\npress Down\npress Down\npress Enter\nwait 200\n";
// The title and the menu, then the quit.
const std::string kShortScript =
    "wait 5\npress Space\nwait 200\npress Down\npress Down\npress Down\npress Down\npress Enter\nwait 200\n";

// What `command` prints on stdout (its stderr is dropped).
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

bool HaveFfmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1 && ffprobe -version >/dev/null 2>&1") == 0; }

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// One field of the video stream as ffprobe reports it (counting the frames for nb_read_frames).
std::string Probe(const fs::path& file, const std::string& field) {
  std::string out = Output("ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=" + field +
                           " -of default=noprint_wrappers=1:nokey=1 " + Quoted(file));
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Frame `n` (from 0) of `file` as RGB bytes.
std::string FrameRgb(const fs::path& file, int n) {
  return Output("ffmpeg -v error -i " + Quoted(file) + " -vf 'select=eq(n\\," + std::to_string(n) +
                ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
}

struct Rgb {
  int width = 0, height = 0;
  std::string bytes;
  const char* At(int x, int y) const { return bytes.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

Rgb Picture(const fs::path& png) {
  Rgb p;
  std::istringstream size(Probe(png, "width,height"));
  size >> p.width >> p.height;
  p.bytes = Output("ffmpeg -v error -i " + Quoted(png) + " -f rawvideo -pix_fmt rgb24 -");
  return p;
}

// A colour component as the DAC's 6-bit level: the window widens 6 bits by
// repeating the top ones, the PNGs by rounding; both keep the level.
int Level(char c) { return (static_cast<uint8_t>(c) * 63 + 127) / 255; }

int LineCount(const fs::path& file) {
  std::ifstream in(file);
  int n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

// The video decodes whole: no errors from the decoder.
bool Plays(const fs::path& file) {
  return Output("ffmpeg -v error -i " + Quoted(file) + " -f null - 2>&1 && echo done") == "done\n";
}

TEST(Video, ALosslessVideoHoldsEveryRefreshAsItsShotsShowIt) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  struct Case {
    std::vector<std::string> args;
    int scale;               // video pixels per picture pixel
    std::vector<int> ticks;  // graphics at 100 (title), 300 (menu) and 450 (play); text at 696 and 830
  };
  // 696 and 830 are refreshes with the cursor off, as the shots draw it.
  const Case cases[] = {{{}, 2, {100, 300, 450, 696, 830}}, {{"--video-scale", "1"}, 1, {100, 450}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    support::TempDir dir;
    support::RunOptions options;
    options.extraArgs = {"--video", "run.mkv", "--hash-log", "hashes.txt"};
    options.extraArgs.insert(options.extraArgs.end(), c.args.begin(), c.args.end());
    for (int t : c.ticks)
      options.extraArgs.push_back("--shot-at=" + std::to_string(t) + ":" + std::to_string(t) + ".png");
    const support::Run run = support::RunQuorvane(kScript, options, dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const fs::path video = dir.path / "run.mkv";
    EXPECT_EQ(Probe(video, "nb_read_frames"), std::to_string(LineCount(dir.path / "hashes.txt")));
    EXPECT_EQ(Probe(video, "width,height"), std::to_string(320 * c.scale) + "\n" + std::to_string(200 * c.scale));
    EXPECT_EQ(Probe(video, "sample_aspect_ratio"), "5:6") << "shown at 4:3";
    for (int t : c.ticks) {
      SCOPED_TRACE(t);
      const Rgb shot = Picture(dir.path / (std::to_string(t) + ".png"));
      Rgb frame{320 * c.scale, 200 * c.scale, FrameRgb(video, t - 1)};  // tick 1 is the first frame
      ASSERT_EQ(frame.bytes.size(), static_cast<size_t>(frame.width) * frame.height * 3);
      const bool text = shot.width == 720;
      int wrong = 0;
      for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
          // Text in 8-dot cells: the shot's ninth column of each cell left out.
          const char* want = text ? shot.At(x / 8 * 9 + x % 8, y) : shot.At(x / c.scale, y / c.scale);
          const char* got = frame.At(x, y);
          for (int k = 0; k < 3; ++k)
            if (text ? want[k] != got[k] : Level(want[k]) != Level(got[k])) ++wrong;
        }
      EXPECT_EQ(wrong, 0) << (text ? "text" : "graphics");
    }
  }
}

TEST(Video, EachContainerIsTimedAtTheRefreshRate) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  struct Case {
    const char* file;
    std::vector<std::string> args;
    const char* codec;
    const char* size;
    bool exactRate;  // Matroska keeps milliseconds; MP4 keeps the refresh's own time base
  };
  const Case cases[] = {
      {"run.mp4", {}, "h264", "1280\n960", true},
      {"run.webm", {"--video-size", "640x480"}, "vp9", "640\n480", false},
      {"run.mkv", {"--video-scale", "1"}, "h264", "320\n200", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    support::TempDir dir;
    support::RunOptions options;
    options.extraArgs = {"--video", c.file, "--hash-log", "hashes.txt"};
    options.extraArgs.insert(options.extraArgs.end(), c.args.begin(), c.args.end());
    const support::Run run = support::RunQuorvane(kShortScript, options, dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const fs::path video = dir.path / c.file;
    EXPECT_EQ(Probe(video, "codec_name"), c.codec);
    EXPECT_EQ(Probe(video, "width,height"), c.size);
    const int refreshes = LineCount(dir.path / "hashes.txt");
    EXPECT_EQ(Probe(video, "nb_read_frames"), std::to_string(refreshes));
    if (c.exactRate) {
      EXPECT_EQ(Probe(video, "r_frame_rate"), "125875/1796");
    }
    // Every frame a refresh after the last: 359200 dots of 25.175 MHz (an .mp4 starts
    // after the encoder's delay).
    std::istringstream times(Output("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 " +
                                    Quoted(video) + " | sort -g"));
    int n = 0, off = 0;
    double first = 0;
    for (double t; times >> t; ++n) {
      if (n == 0) first = t;
      if (std::fabs(t - first - n * 1796.0 / 125875.0) > (c.exactRate ? 1e-6 : 0.0006)) ++off;
    }
    EXPECT_EQ(n, refreshes);
    EXPECT_EQ(off, 0);
    EXPECT_TRUE(Plays(video));
  }
}

// A video that can't be made stops the run before it starts (status 2); one
// whose writes fail later ends it with status 74, keeping what was written.
TEST(Video, AVideoThatCantBeWrittenIsNamedWithItsReason) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  struct Case {
    std::vector<std::string> args;
    rlim_t fileSizeLimit;  // 0: none
    int status;
    const char* message;
  };
  const Case cases[] = {
      {{"--video-scale", "2"}, 0, 2, "quorvane: --video-scale and --video-size need --video\n"},
      {{"--video", "run.mkv", "--video-scale", "2", "--video-size", "640x480"},
       0,
       2,
       "quorvane: --video-scale and --video-size exclude each other\n"},
      {{"--video", "gone/run.mkv"}, 0, 2, "quorvane: can't write --video gone/run.mkv: No such file or directory\n"},
      {{"--video", "."}, 0, 2, "quorvane: can't write --video .: Is a directory\n"},
      {{"--video", "run.avi"},
       0,
       2,
       "quorvane: can't write --video run.avi: the name must end in .mkv, .mp4 or .webm\n"},
      {{"--video", "run.mp4", "--video-size", "641x480"},
       0,
       2,
       "quorvane: can't write --video run.mp4: --video-size must be even in both directions for .mp4\n"},
      {{"--video", "run.mkv"}, 2'000'000, 74, "quorvane: can't write the video run.mkv: File too large\n"},
      {{"--video", "run.mp4", "--video-size", "640x480"},
       300'000,
       74,
       "quorvane: can't write the video run.mp4: File too large\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    support::TempDir dir;
    support::PutDataSet({}, dir);
    std::ofstream(dir.path / "script.txt") << kScript;
    std::vector<std::string> args = {"--headless", "--input", "script.txt", "--data-dir", dir.path.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // A file size limit stands for a full disk: writes past it fail with EFBIG
    // (the signal it would send is ignored, and stays so in the child).
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    if (c.fileSizeLimit) {
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{c.fileSizeLimit, saved.rlim_max};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    const support::Run run = support::RunCommandLine(args, dir);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(run.exitCode, c.status);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.message) << run.err;
    EXPECT_EQ(run.err.find("can't write", run.err.find('\n')), std::string::npos) << "reported once: " << run.err;
    if (c.status == 2) {
      EXPECT_EQ(run.out, "") << "the machine started";
      EXPECT_FALSE(fs::exists(dir.path / "run.mkv") || fs::exists(dir.path / "run.mp4") ||
                   fs::exists(dir.path / "run.avi"));
    } else {
      // What fitted plays.
      const fs::path video = dir.path / c.args[1];
      EXPECT_GT(std::atoi(Probe(video, "nb_read_frames").c_str()), 10);
    }
  }
}

// Every file in `dir` but the run's own (its stdout and stderr).
std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    if (e.path().filename() != ".stdout" && e.path().filename() != ".stderr") names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The program the tests run, for as long as this lives.
struct ProgramOverride {
  explicit ProgramOverride(const fs::path& program) {
    if (const char* saved = std::getenv("QUORVANE_BIN")) restore = saved;
    setenv("QUORVANE_BIN", program.c_str(), 1);
  }
  ~ProgramOverride() {
    if (restore)
      setenv("QUORVANE_BIN", restore->c_str(), 1);
    else
      unsetenv("QUORVANE_BIN");
  }
  std::optional<std::string> restore;
};

// The encoder is a module beside the program, loaded only for --video: a copy
// of the program without it, or with one that isn't a module or is cut short
// (it would be mapped past its end), plays as ever and refuses a video before
// the start, saying why.
TEST(Video, AModuleThatCantBeLoadedRefusesTheVideoOnly) {
  const std::string real = support::ReadFile(support::QuorvaneBin().parent_path() / "quorvane-video.so");
  ASSERT_GT(real.size(), 20'000u);
  struct Case {
    const char* name;
    std::optional<std::string> module;  // nullopt: none
    std::string why;                    // in the refusal, after the module's folder
  };
  const Case cases[] = {
      {"no module", std::nullopt, ""},
      {"not a module", "not a module\n", "/quorvane-video.so:"},
      {"its first 20 000 bytes", real.substr(0, 20'000),
       "/quorvane-video.so is cut short: 20000 of its " + std::to_string(real.size()) + " bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempDir dir;
    support::PutDataSet({}, dir);
    std::ofstream(dir.path / "script.txt") << kShortScript;
    fs::create_directory(dir.path / "bin");
    const fs::path program = dir.path / "bin" / "quorvane";
    fs::copy_file(support::QuorvaneBin(), program);
    if (c.module) std::ofstream(dir.path / "bin" / "quorvane-video.so", std::ios::binary) << *c.module;
    const std::vector<std::string> args = {"--headless", "--input", "script.txt", "--data-dir", dir.path.string()};
    std::vector<std::string> withVideo = args;
    withVideo.insert(withVideo.end(), {"--video", "run.mkv"});
    support::Run plain, video;
    {
      const ProgramOverride override(program);
      plain = support::RunCommandLine(args, dir);
      video = support::RunCommandLine(withVideo, dir);
    }

    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_NE(plain.out.find("Quorvane Start up"), std::string::npos);
    EXPECT_EQ(video.exitCode, 2);
    EXPECT_EQ(video.out, "") << "the machine started";
    const std::string refused = "quorvane: can't write --video run.mkv: this build can't load its video module (";
    EXPECT_EQ(video.err.substr(0, refused.size()), refused) << video.err;
    const std::string bin = (dir.path / "bin").string();
    EXPECT_NE(video.err.find(c.module ? bin + c.why : "no quorvane-video.so in " + bin), std::string::npos)
        << video.err;
    EXPECT_FALSE(fs::exists(dir.path / "run.mkv"));
  }
}

// A stop signal finishes the video with every frame up to the stop, and only
// then does it go over the video that was at its path. Early in a run (before
// a second key frame) an encoder still holds most of what it was given, and
// a .webm has written nothing yet.
TEST(Video, AStopSignalFinishesTheVideoWithEveryFrameBeforeItGoesInPlace) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  struct Case {
    const char* file;
    std::vector<std::string> size;
    int signal;
    int stopAt;  // lines of the hash log
  };
  const Case cases[] = {
      {"run.mkv", {"--video-size", "640x480"}, SIGTERM, 500},
      {"run.mp4", {"--video-size", "640x480"}, SIGTERM, 500},
      {"run.mp4", {}, SIGHUP, 100},
      {"run.webm", {}, SIGINT, 100},
      {"run.webm", {}, SIGTERM, 300},
  };
  const std::string old = "the player's old video\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " stopped at " + std::to_string(c.stopAt) + " by signal " +
                 std::to_string(c.signal));
    support::TempDir dir;
    support::PutDataSet({}, dir);
    std::ofstream(dir.path / "script.txt") << "wait 5\npress Space\nwait 100000000\n";
    std::ofstream(dir.path / c.file) << old;
    std::vector<std::string> args = {"--input", "script.txt", "--video", c.file, "--hash-log", "hashes.txt"};
    args.insert(args.end(), c.size.begin(), c.size.end());
    std::vector<std::string> before = FilesIn(dir.path);
    before.push_back("hashes.txt");
    std::sort(before.begin(), before.end());
    const pid_t pid = spawn::Spawn(dir, args, "/dev/null");
    ASSERT_GT(pid, 0);
    for (const auto deadline = spawn::Clock::now() + std::chrono::seconds(20);
         LineCount(dir.path / "hashes.txt") < c.stopAt && spawn::Clock::now() < deadline;)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    kill(pid, c.signal);
    EXPECT_EQ(spawn::AwaitEnd(pid, std::chrono::seconds(10)), 0) << support::ReadFile(dir.path / ".stderr");
    EXPECT_EQ(support::ReadFile(dir.path / ".stderr"), "");
    const fs::path video = dir.path / c.file;
    const int refreshes = LineCount(dir.path / "hashes.txt");
    EXPECT_GE(refreshes, c.stopAt);
    EXPECT_EQ(Probe(video, "nb_read_frames"), std::to_string(refreshes));
    EXPECT_TRUE(Plays(video));
    EXPECT_EQ(FilesIn(dir.path), before) << "a file left beside the video";
  }
}

// A video whose encoder can't finish (its writes never end, its drain runs
// past the limit) is given up at a stop: the status says so, the reason is
// on stderr, and the video that was at its path stays as it was.
TEST(Video, AVideoThatCantBeFinishedAtAStopLeavesTheOldFile) {
  struct Case {
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {"stuck.mp4", "its writes never ended"},
      {"overran.webm", "its encoder had not finished in 30 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    support::TempDir dir;
    support::PutDataSet({}, dir);
    std::ofstream(dir.path / "script.txt") << "wait 5\npress Space\nwait 100000000\n";
    const std::string old = "the player's old video\n";
    std::ofstream(dir.path / c.file) << old;
    fs::create_directory(dir.path / "bin");
    fs::copy_file(support::QuorvaneBin(), dir.path / "bin" / "quorvane");
    fs::copy_file(QUORVANE_STUCK_VIDEO, dir.path / "bin" / "quorvane-video.so");
    std::vector<std::string> before = FilesIn(dir.path);
    before.push_back("hashes.txt");
    std::sort(before.begin(), before.end());
    pid_t pid = -1;
    {
      const ProgramOverride program(dir.path / "bin" / "quorvane");
      pid = spawn::Spawn(dir, {"--input", "script.txt", "--video", c.file, "--hash-log", "hashes.txt"}, "/dev/null");
    }
    ASSERT_GT(pid, 0);
    for (const auto deadline = spawn::Clock::now() + std::chrono::seconds(20);
         LineCount(dir.path / "hashes.txt") < 100 && spawn::Clock::now() < deadline;)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    kill(pid, SIGTERM);
    EXPECT_EQ(spawn::AwaitEnd(pid, std::chrono::seconds(5)), 74);
    EXPECT_EQ(support::ReadFile(dir.path / ".stderr"),
              std::string("quorvane: gave up on the video ") + c.file + ": " + c.reason + "\n");
    EXPECT_EQ(support::ReadFile(dir.path / c.file), old);
    EXPECT_EQ(FilesIn(dir.path), before) << "the unfinished video left beside the old one";
  }
}

// A video into a FIFO whose reader stopped reading is given up at a stop as
// a hash log is: status 74, and the output named.
TEST(Video, AStopWhileTheVideosReaderHasStalledNamesIt) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  support::TempDir dir;
  support::PutDataSet({}, dir);
  std::ofstream(dir.path / "script.txt") << "wait 5\npress Space\nwait 100000000\n";
  ASSERT_EQ(mkfifo((dir.path / "out.webm").c_str(), 0644), 0);
  const pid_t pid = spawn::Spawn(dir, {"--input", "script.txt", "--video", "out.webm"}, "/dev/null");
  ASSERT_GT(pid, 0);
  // Opened, never read: the pipe fills and the encoder's write waits.
  const int reader = open((dir.path / "out.webm").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);

  // On a machine too busy to fill it in time, the run just has not got there yet.
  for (const auto deadline = spawn::Clock::now() + std::chrono::seconds(20);
       !spawn::BlockedOnPipe(pid) && spawn::Clock::now() < deadline;)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(spawn::BlockedOnPipe(pid)) << "the video's write never waited";
  kill(pid, SIGTERM);
  EXPECT_EQ(spawn::AwaitEnd(pid, std::chrono::seconds(10)), 74);
  close(reader);
  EXPECT_EQ(support::ReadFile(dir.path / ".stderr"),
            "quorvane: gave up on the video out.webm: its reader took no more\n");
}

}  // namespace
