#include "platform/session/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "host/machine.h"
#include "platform/picture/frame.h"

namespace platform::video {
using namespace ::host;
namespace {

// A refresh, exactly (1796 / 125875 s), and the frame rate it gives.
constexpr uint64_t kRefreshGcd = std::gcd(kUnitsPerRefresh, kUnitsPerSecond);
constexpr AVRational kRefresh{static_cast<int>(kUnitsPerRefresh / kRefreshGcd),
                              static_cast<int>(kUnitsPerSecond / kRefreshGcd)};
constexpr AVRational kRefreshRate{kRefresh.den, kRefresh.num};
static_assert(kRefresh.num == 1796 && kRefresh.den == 125875);
// The window's cursor blink: on for 8 refreshes, off for 8.
constexpr uint64_t kCursorBlinkTicks = 8;
// Refreshes waiting for the worker. A headless run waits when all are taken;
// a live one lets the newest stand for the refreshes that find no room.
constexpr int kSlots = 8;
// A key frame every two seconds or so: where a player can seek to, and where
// an .mp4 closes a fragment.
constexpr int kKeyFrameInterval = 140;
constexpr int kDefaultWidth = 1280, kDefaultHeight = 960;

// What each extension makes.
struct Container {
  const char* extension;
  const char* format;                 // the muxer
  std::vector<const char*> encoders;  // the first one this build has
  bool lossless;                      // RGB as it is, square pixels at a whole scale
};
const Container kContainers[] = {
    {".mkv", "matroska", {"libx264rgb", "ffv1"}, true},
    {".mp4", "mp4", {"libx264"}, false},
    {".webm", "webm", {"libvpx-vp9"}, false},
};

const Container* ContainerOf(const std::string& file) {
  const size_t dot = file.rfind('.');
  if (dot == std::string::npos || file.find('/', dot) != std::string::npos) return nullptr;
  std::string extension = file.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const Container& c : kContainers)
    if (extension == c.extension) return &c;
  return nullptr;
}

const AVCodec* EncoderOf(const Container& c) {
  for (const char* name : c.encoders)
    if (const AVCodec* codec = avcodec_find_encoder_by_name(name)) return codec;
  return nullptr;
}

std::string Describe(int averror) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(averror, text, sizeof text);
  return text;
}

// The errno behind a libav error, or 0 when it is none.
int ErrnoOf(int averror) {
  const int e = AVUNERROR(averror);
  return e > 0 && e < 4096 ? e : 0;
}

struct Slot {
  Machine machine;
  uint64_t tick = 0;
  int repeats = 0;  // how many refreshes show this picture
};

struct State {
  // Set up by Open, then the worker's alone.
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;   // what is sent: the RGB picture, or its 4:2:0 conversion
  AVFrame* canvas = nullptr;  // the RGB picture before conversion (4:2:0 only)
  AVPacket* packet = nullptr;
  FrameRenderer renderer{kArgb8888};  // little-endian bytes B, G, R, X: AV_PIX_FMT_BGR0
  LayoutOptions layout;
  int width = 0, height = 0;
  int64_t pts = 0;

  // The queue, under `queue`.
  std::mutex queue;
  std::condition_variable work, room;
  std::unique_ptr<Slot[]> slots{new Slot[kSlots]};
  int head = 0, count = 0;
  bool closing = false;
  bool failed = false;  // a write failed; nothing more is taken
  int error = 0;
  bool reported = false;
  bool done = false;  // the worker has finished the container and ends
  std::condition_variable ended;
  std::thread worker;

  // Frames sent and packets written: a stop's wait goes on while this moves.
  std::atomic<uint64_t> progress = 0;
};

// Guards `state` and `settled` against a stop's wait from another thread:
// the run's thread makes and frees the state under it, the wait holds it.
std::mutex lifetime;
std::unique_ptr<State> state;
// How the last video ended, for a wait that comes after it was closed.
int settled = kQuorvaneVideoFinished, settledError = 0;

void FreeAll(State& s) {
  if (s.format && s.format->pb) avio_closep(&s.format->pb);
  avcodec_free_context(&s.codec);
  avformat_free_context(s.format);
  s.format = nullptr;
  av_frame_free(&s.frame);
  av_frame_free(&s.canvas);
  av_packet_free(&s.packet);
}

// Hands `frame` (nullptr: the end) to the encoder and writes what comes out.
// The worker's alone. 0 or a libav error.
int Encode(State& s, AVFrame* frame) {
  int ret = avcodec_send_frame(s.codec, frame);
  if (ret < 0) return ret;
  ++s.progress;
  while (true) {
    ret = avcodec_receive_packet(s.codec, s.packet);
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return 0;
    if (ret < 0) return ret;
    if (s.packet->duration == 0) s.packet->duration = 1;
    av_packet_rescale_ts(s.packet, s.codec->time_base, s.stream->time_base);
    s.packet->stream_index = s.stream->index;
    ret = av_interleaved_write_frame(s.format, s.packet);
    if (ret < 0) return ret;
    if (s.format->pb->error < 0) return s.format->pb->error;
    ++s.progress;
  }
}

// The encoder drained, the container's trailer written and the file flushed.
// 0 or the first libav error.
int Finish(State& s) {
  int ret = Encode(s, nullptr);
  const int trailer = av_write_trailer(s.format);
  if (ret == 0) ret = trailer;
  avio_flush(s.format->pb);
  if (ret == 0 && s.format->pb->error < 0) ret = s.format->pb->error;
  return ret;
}

// BT.709 in the studio range, 16.16 fixed point: Y from each pixel, Cb and Cr
// from the sum of each 2 x 2 block.
constexpr int32_t Fixed(double v) { return static_cast<int32_t>(v * 65536 + (v < 0 ? -0.5 : 0.5)); }
constexpr double kR = 0.2126, kB = 0.0722, kG = 1 - kR - kB;
constexpr double kLuma = 219.0 / 255, kChroma = 224.0 / 255;
constexpr int32_t kYr = Fixed(kR * kLuma), kYg = Fixed(kG * kLuma), kYb = Fixed(kB * kLuma);
constexpr int32_t kUr = Fixed(-kR / (1 - kB) / 2 * kChroma), kUg = Fixed(-kG / (1 - kB) / 2 * kChroma),
                  kUb = Fixed(0.5 * kChroma);
constexpr int32_t kVr = Fixed(0.5 * kChroma), kVg = Fixed(-kG / (1 - kR) / 2 * kChroma),
                  kVb = Fixed(-kB / (1 - kR) / 2 * kChroma);

// Rows [first, last) of `in` (BGR0; both even) into the 4:2:0 planes of `out`.
void ToYuv420(const AVFrame* in, AVFrame* out, int first, int last) {
  const int width = in->width;
  for (int y = first; y < last; y += 2) {
    const uint8_t* top = in->data[0] + static_cast<ptrdiff_t>(y) * in->linesize[0];
    const uint8_t* bottom = top + in->linesize[0];
    uint8_t* lumaTop = out->data[0] + static_cast<ptrdiff_t>(y) * out->linesize[0];
    uint8_t* lumaBottom = lumaTop + out->linesize[0];
    uint8_t* cb = out->data[1] + static_cast<ptrdiff_t>(y / 2) * out->linesize[1];
    uint8_t* cr = out->data[2] + static_cast<ptrdiff_t>(y / 2) * out->linesize[2];
    for (int x = 0; x < width; x += 2) {
      int32_t r = 0, g = 0, b = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const uint8_t* p = (dy ? bottom : top) + (x + dx) * 4;
          (dy ? lumaBottom : lumaTop)[x + dx] =
              static_cast<uint8_t>(16 + ((kYr * p[2] + kYg * p[1] + kYb * p[0] + 0x8000) >> 16));
          b += p[0], g += p[1], r += p[2];
        }
      cb[x / 2] = static_cast<uint8_t>(128 + ((kUr * r + kUg * g + kUb * b + 0x20000) >> 18));
      cr[x / 2] = static_cast<uint8_t>(128 + ((kVr * r + kVg * g + kVb * b + 0x20000) >> 18));
    }
  }
}

// The picture of `slot` into s.frame.
void Draw(State& s, const Slot& slot) {
  const bool cursorOn = (slot.tick / kCursorBlinkTicks) % 2 == 0;
  if (!s.canvas) {
    // The encoder may still hold the last frame: then this gets a copy to draw over.
    if (av_frame_make_writable(s.frame) < 0) return;
    s.renderer.Render(slot.machine, cursorOn, false, reinterpret_cast<uint32_t*>(s.frame->data[0]),
                      s.frame->linesize[0] / 4, s.width, s.height, s.layout);
    return;
  }
  // Only the rows that changed are converted.
  const std::vector<Rect> changed =
      s.renderer.Render(slot.machine, cursorOn, false, reinterpret_cast<uint32_t*>(s.canvas->data[0]),
                        s.canvas->linesize[0] / 4, s.width, s.height, s.layout);
  if (changed.empty() || av_frame_make_writable(s.frame) < 0) return;
  for (const Rect& r : changed) ToYuv420(s.canvas, s.frame, r.y & ~1, std::min(s.height, (r.y + r.h + 1) & ~1));
}

void Work(State* s) {
  std::unique_lock<std::mutex> lock(s->queue);
  while (true) {
    s->work.wait(lock, [s] { return s->count > 0 || s->closing || s->failed; });
    if (s->failed || s->count == 0) break;
    Slot& slot = s->slots[static_cast<size_t>(s->head)];
    lock.unlock();
    Draw(*s, slot);
    int ret = 0;
    lock.lock();
    do {
      lock.unlock();
      s->frame->pts = s->pts++;
      ret = Encode(*s, s->frame);
      lock.lock();
    } while (ret == 0 && --slot.repeats > 0);
    if (ret < 0) {
      s->failed = true;
      s->error = ret;
    }
    s->head = (s->head + 1) % kSlots;
    --s->count;
    s->room.notify_one();
  }
  // Closing, or given up after a failed write: what is written stays playable.
  lock.unlock();
  const int ret = Finish(*s);
  lock.lock();
  if (ret < 0 && !s->failed) {
    s->failed = true;
    s->error = ret;
  }
  s->done = true;
  s->ended.notify_all();
}

std::string Prepare(State& s, const Settings& settings, const std::string& path) {
  const Container* container = ContainerOf(settings.file);
  const AVCodec* encoder = container ? EncoderOf(*container) : nullptr;
  if (!encoder) return "no encoder";
  const bool lossless = container->lossless;
  const bool scaled = settings.scale > 0 || (settings.width == 0 && lossless);
  if (scaled) {
    const int n = settings.scale > 0 ? settings.scale : 2;
    s.width = 320 * n;
    s.height = 200 * n;
    s.layout = LayoutOptions{Aspect::Square, true};
  } else {
    s.width = settings.width > 0 ? settings.width : kDefaultWidth;
    s.height = settings.height > 0 ? settings.height : kDefaultHeight;
    s.layout = LayoutOptions{Aspect::FourThree, false};
  }
  // Square pixels of the 320 x 200 picture are shown 5:6, the screen's 4:3.
  const AVRational aspect = scaled ? AVRational{5, 6} : AVRational{1, 1};

  int ret = avformat_alloc_output_context2(&s.format, nullptr, container->format, path.c_str());
  if (ret < 0) return Describe(ret);
  s.stream = avformat_new_stream(s.format, nullptr);
  s.codec = avcodec_alloc_context3(encoder);
  s.packet = av_packet_alloc();
  s.frame = av_frame_alloc();
  if (!s.stream || !s.codec || !s.packet || !s.frame) return Describe(AVERROR(ENOMEM));
  AVCodecContext* c = s.codec;
  c->width = s.width;
  c->height = s.height;
  c->time_base = kRefresh;
  c->framerate = kRefreshRate;
  c->sample_aspect_ratio = aspect;
  c->gop_size = kKeyFrameInterval;
  c->thread_count = 0;
  const std::string name = encoder->name;
  if (lossless) {
    c->pix_fmt = AV_PIX_FMT_BGR0;
    c->colorspace = AVCOL_SPC_RGB;
    c->color_trc = AVCOL_TRC_IEC61966_2_1;
  } else {
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
  }
  c->color_primaries = AVCOL_PRI_BT709;
  if (name == "libx264rgb") {
    av_opt_set(c->priv_data, "preset", "ultrafast", 0);
    av_opt_set(c->priv_data, "qp", "0", 0);
  } else if (name == "ffv1") {
    av_opt_set(c->priv_data, "slicecrc", "0", 0);
    c->level = 3;
    c->gop_size = 1;
  } else if (name == "libx264") {
    av_opt_set(c->priv_data, "preset", "veryfast", 0);
    av_opt_set(c->priv_data, "crf", "18", 0);
  } else if (name == "libvpx-vp9") {
    av_opt_set(c->priv_data, "deadline", "realtime", 0);
    av_opt_set(c->priv_data, "cpu-used", "8", 0);
    av_opt_set(c->priv_data, "row-mt", "1", 0);
    av_opt_set(c->priv_data, "crf", "30", 0);
    c->bit_rate = 0;
  }
  if (s.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if ((ret = avcodec_open2(c, encoder, nullptr)) < 0) return name + ": " + Describe(ret);
  if ((ret = avcodec_parameters_from_context(s.stream->codecpar, c)) < 0) return Describe(ret);
  s.stream->time_base = kRefresh;
  s.stream->avg_frame_rate = kRefreshRate;
  s.stream->r_frame_rate = kRefreshRate;
  s.stream->sample_aspect_ratio = aspect;

  s.frame->format = c->pix_fmt;
  s.frame->width = s.width;
  s.frame->height = s.height;
  if ((ret = av_frame_get_buffer(s.frame, 0)) < 0) return Describe(ret);
  if (!lossless) {
    s.canvas = av_frame_alloc();
    if (!s.canvas) return Describe(AVERROR(ENOMEM));
    s.canvas->format = AV_PIX_FMT_BGR0;
    s.canvas->width = s.width;
    s.canvas->height = s.height;
    if ((ret = av_frame_get_buffer(s.canvas, 0)) < 0) return Describe(ret);
  }

  if ((ret = avio_open(&s.format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) return Describe(ret);
  AVDictionary* options = nullptr;
  // Fragments: an .mp4 into a FIFO has no index to go back to, and one cut
  // short (a full disk, a killed process) still plays up to its last key frame.
  if (std::strcmp(container->format, "mp4") == 0)
    av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
  ret = avformat_write_header(s.format, &options);
  av_dict_free(&options);
  if (ret < 0) return Describe(ret);
  return "";
}

Settings From(const QuorvaneVideoSettings& c) { return Settings{c.file, c.scale, c.width, c.height}; }

// Where a message lives until the next call.
std::string message;

std::string CheckSettings(const Settings& settings) {
  const Container* container = ContainerOf(settings.file);
  if (!container) return "the name must end in .mkv, .mp4 or .webm";
  if (!EncoderOf(*container)) {
    std::string names;
    for (const char* name : container->encoders) names += std::string(names.empty() ? "" : " or ") + name;
    return std::string("this build of FFmpeg has no ") + names + " encoder for " + container->extension;
  }
  // 4:2:0 halves both directions.
  if (!container->lossless && settings.width > 0 && (settings.width % 2 != 0 || settings.height % 2 != 0))
    return std::string("--video-size must be even in both directions for ") + container->extension;
  return "";
}

std::string OpenFile(const Settings& settings, const std::string& path) {
  if (state) return "";
  av_log_set_level(AV_LOG_QUIET);  // failures are told in the program's own words
  auto s = std::make_unique<State>();
  if (std::string why = Prepare(*s, settings, path); !why.empty()) {
    FreeAll(*s);
    return why;
  }
  s->worker = std::thread(Work, s.get());
  std::lock_guard<std::mutex> life(lifetime);
  state = std::move(s);
  settled = kQuorvaneVideoFinished, settledError = 0;
  return "";
}

bool QueueFrame(const Machine& machine, uint64_t tick, bool live, int& error) {
  if (!state) return true;
  State& s = *state;
  std::unique_lock<std::mutex> lock(s.queue);
  // A stop is finishing the file: it ends with the frames before it.
  if (s.closing) return true;
  if (!s.failed && s.count == kSlots) {
    if (live) {
      ++s.slots[static_cast<size_t>((s.head + s.count - 1) % kSlots)].repeats;
      return true;
    }
    s.room.wait(lock, [&s] { return s.count < kSlots || s.failed || s.closing; });
    if (s.closing) return true;
  }
  if (s.failed) {
    if (s.reported) return true;
    s.reported = true;
    error = ErrnoOf(s.error);
    return false;
  }
  Slot& slot = s.slots[static_cast<size_t>((s.head + s.count) % kSlots)];
  lock.unlock();
  slot.machine = machine;
  slot.tick = tick;
  slot.repeats = 1;
  lock.lock();
  ++s.count;
  s.work.notify_one();
  return true;
}

bool CloseFile(int& error) {
  if (!state) return true;
  State& s = *state;
  {
    std::lock_guard<std::mutex> lock(s.queue);
    s.closing = true;
    s.work.notify_one();
  }
  s.worker.join();
  const bool ok = !s.failed || s.reported;
  error = ok ? 0 : ErrnoOf(s.error);
  std::lock_guard<std::mutex> life(lifetime);
  settled = s.failed ? kQuorvaneVideoFailed : kQuorvaneVideoFinished;
  settledError = s.failed ? ErrnoOf(s.error) : 0;
  FreeAll(s);
  state.reset();
  return ok;
}

int SettleFile(int stallMs, int limitMs, int& error) {
  using Clock = std::chrono::steady_clock;
  std::lock_guard<std::mutex> life(lifetime);
  if (!state) {
    error = settledError;
    return settled;
  }
  State& s = *state;
  std::unique_lock<std::mutex> lock(s.queue);
  s.closing = true;
  s.work.notify_one();
  const Clock::time_point start = Clock::now();
  Clock::time_point moved = start;
  uint64_t seen = s.progress;
  while (!s.done) {
    s.ended.wait_for(lock, std::chrono::milliseconds(10));
    const Clock::time_point now = Clock::now();
    if (s.done) break;
    if (const uint64_t p = s.progress; p != seen) {
      seen = p, moved = now;
    } else if (now - moved >= std::chrono::milliseconds(stallMs)) {
      return kQuorvaneVideoStalled;
    }
    if (now - start >= std::chrono::milliseconds(limitMs)) return kQuorvaneVideoOverran;
  }
  error = s.failed ? ErrnoOf(s.error) : 0;
  return s.failed ? kQuorvaneVideoFailed : kQuorvaneVideoFinished;
}

const char* CheckC(const QuorvaneVideoSettings* settings) {
  message = CheckSettings(From(*settings));
  return message.c_str();
}
const char* OpenC(const QuorvaneVideoSettings* settings, const char* path) {
  message = OpenFile(From(*settings), path);
  return message.c_str();
}
int FrameC(const Machine* machine, uint64_t tick, int live, int* error) {
  return QueueFrame(*machine, tick, live != 0, *error) ? 1 : 0;
}
int CloseC(int* error) { return CloseFile(*error) ? 1 : 0; }
int SettleC(int stallMs, int limitMs, int* error) { return SettleFile(stallMs, limitMs, *error); }

const QuorvaneVideoModule kModule{kQuorvaneVideoModuleVersion, sizeof(Machine), CheckC, OpenC, FrameC, CloseC, SettleC};

}  // namespace
}  // namespace platform::video

extern "C" __attribute__((visibility("default"))) const QuorvaneVideoModule* quorvane_video_module(void) {
  return &platform::video::kModule;
}
