#include "platform/sdl/x11_present.h"

#include <cstdlib>
#include <cstring>

#if QUORVANE_X11_SHM
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

// Xlib's own header for extension code, for _XSend. Its min and max macros
// would break the standard headers above, so it comes last.
#include <X11/Xlibint.h>
#undef min
#undef max
#endif

namespace platform::sdl {
using namespace ::host;

#if QUORVANE_X11_SHM

namespace {

// How long a refresh waits for the server to answer before it leaves the
// window as it is (and draws all of it at the next one). A local server
// answers within a millisecond; this is for one that is stuck.
constexpr int kBusyWaitMs = 100;
// The server is asked to say when it has read a put (a completion event) for
// one put at a time, and its answer is looked for this many presents later:
// half a second at 70 Hz. That bounds what a stuck server lets pile up, and
// costs no read of the connection at a refresh.
constexpr int kAnswerAfterPresents = 35;

// Errors of our own connection while an image is attached. Xlib's handler is
// the process's (SDL's safety net ends the program), so ours stands in only
// for that moment; errors of other connections go on to the handler before.
Display* watched = nullptr;
int watchedError = 0;
XErrorHandler previousHandler = nullptr;
int NoteError(Display* display, XErrorEvent* event) {
  if (display != watched) return previousHandler ? previousHandler(display, event) : 0;
  watchedError = event->error_code;
  return 0;
}

// Channel shifts for a mask of 8 contiguous bits on a byte boundary; -1 for any other.
int ByteShift(unsigned long mask) {
  for (int shift = 0; shift <= 24; shift += 8)
    if (mask == 0xFFul << shift) return shift;
  return -1;
}

bool HostIsLittleEndian() {
  const uint32_t one = 1;
  uint8_t first = 0;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

long long NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

class X11Presenter final : public Presenter {
 public:
  X11Presenter(SDL_Window* window, Display* display, ::Window target, Visual* visual, int depth,
               const LayoutOptions& options, PixelFormat format)
      : window_(window),
        display_(display),
        target_(target),
        visual_(visual),
        depth_(depth),
        options_(options),
        frame_(format),
        completion_(XShmGetEventBase(display) + ShmCompletion) {
    XGCValues values{};
    values.graphics_exposures = False;
    gc_ = XCreateGC(display_, target_, GCGraphicsExposures, &values);
  }
  ~X11Presenter() override {
    Settle(kBusyWaitMs);
    FreeImage();
    XFreeGC(display_, gc_);
    XCloseDisplay(display_);
  }

  // The first image, made before the presenter is used: whether the server
  // attaches our memory at all decides between this path and SDL's.
  bool Start(std::string& why) {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return MakeImage(std::max(w, 1), std::max(h, 1), why);
  }

  bool Present(const Machine& machine, bool cursorOn, bool redraw, const PageChanges* known) override {
    if (fallback_) return PresentThroughSdl(machine, cursorOn, redraw, known);
    updated_.clear();
    whole_ = false;
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    if (w <= 0 || h <= 0) return false;
    if (asked_ && ++sinceAsked_ >= kAnswerAfterPresents && !Settle(kBusyWaitMs)) {
      // No answer for half a second: the server is stuck. Nothing more is
      // sent until it answers; all of it goes once it does.
      frame_.Invalidate();
      return false;
    }
    if (w != image_->width || h != image_->height) {
      FreeImage();
      std::string why;
      if (!MakeImage(w, h, why)) {
        std::fprintf(stderr, "quorvane: x11: the picture goes through SDL from now on: %s\n", why.c_str());
        fallback_ = MakeSurfacePresenter(window_, options_);
        return PresentThroughSdl(machine, cursorOn, true, nullptr);
      }
      redraw = true;
    }
    if (redraw) frame_.Invalidate();
    frame_.SetCorner(corner_);
    // The image is drawn while the server may still be reading the last put
    // from it. That put then shows some of this refresh's pixels early: only
    // in the rectangles this refresh puts again (everywhere else the two
    // pictures are the same), and those follow at once.
    frame_.Render(machine, cursorOn, paused_, reinterpret_cast<uint32_t*>(image_->data), image_->bytes_per_line / 4, w,
                  h, options_, overlay_, known, &menu_, rects_);
    if (rects_.empty()) return false;
    const bool ask = !asked_;
    for (size_t i = 0; i < rects_.size(); ++i) {
      const Rect& r = rects_[i];
      XShmPutImage(display_, target_, gc_, image_, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                   static_cast<unsigned>(r.h), ask && i + 1 == rects_.size() ? True : False);
    }
    if (ask) asked_ = true, sinceAsked_ = 0;
    Send();
    whole_ = std::any_of(rects_.begin(), rects_.end(), [&](const Rect& r) { return r == Rect{0, 0, w, h}; });
    updated_ = rects_;
    return true;
  }

 private:
  bool PresentThroughSdl(const Machine& machine, bool cursorOn, bool redraw, const PageChanges* known) {
    fallback_->SetPaused(paused_);
    fallback_->SetOverlay(overlay_);
    fallback_->SetCorner(corner_);
    fallback_->SetMenu(menu_);
    const bool presented = fallback_->Present(machine, cursorOn, redraw, known);
    updated_ = fallback_->Updated();
    whole_ = fallback_->ShowedWhole();
    return presented;
  }

  // Writes what Xlib holds for the server. XFlush would read the connection
  // too, two more system calls at every refresh for events that are looked
  // for only now and then.
  void Send() {
    LockDisplay(display_);
    _XSend(display_, nullptr, 0);
    UnlockDisplay(display_);
  }

  // Takes the events that have come, waiting up to `waitMs` for the answer
  // to the put that asked for one. True once the server has answered.
  bool Settle(int waitMs) {
    XEventsQueued(display_, QueuedAfterReading);  // what has come, without blocking
    TakeQueued();
    const long long until = NowMs() + waitMs;
    while (asked_) {
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      const long long left = until - NowMs();
      if (left <= 0) break;
      const int ready = poll(&fd, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || !(fd.revents & POLLIN)) break;
      XEventsQueued(display_, QueuedAfterReading);
      TakeQueued();
    }
    return !asked_;
  }

  void TakeQueued() {
    while (XEventsQueued(display_, QueuedAlready) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == completion_) asked_ = false;
    }
  }

  // An image of the window's size in a shared segment, attached by the
  // server. The one round trip of this path: the attach's answer, at a start
  // and a new size, never at a refresh.
  bool MakeImage(int w, int h, std::string& why) {
    shm_ = XShmSegmentInfo{};
    image_ = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &shm_,
                             static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (!image_) return why = "X can't make a shared image", false;
    if (image_->bits_per_pixel != 32 || (image_->byte_order == LSBFirst) != HostIsLittleEndian()) {
      XDestroyImage(image_);
      image_ = nullptr;
      return why = "the window's pixels are not 32-bit words in this machine's byte order", false;
    }
    shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * h, IPC_CREAT | 0600);
    if (shm_.shmid < 0) {
      XDestroyImage(image_);
      image_ = nullptr;
      return why = std::string("can't make shared memory: ") + std::strerror(errno), false;
    }
    shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
    if (shm_.shmaddr == reinterpret_cast<char*>(-1)) {
      const int error = errno;
      shmctl(shm_.shmid, IPC_RMID, nullptr);
      image_->data = nullptr;
      XDestroyImage(image_);
      image_ = nullptr;
      return why = std::string("can't map shared memory: ") + std::strerror(error), false;
    }
    shm_.readOnly = True;
    watched = display_, watchedError = 0;
    previousHandler = XSetErrorHandler(NoteError);
    const bool sent = XShmAttach(display_, &shm_);
    XSync(display_, False);
    XSetErrorHandler(previousHandler);
    watched = nullptr;
    // Gone once both sides let go of it, even should the program be killed.
    shmctl(shm_.shmid, IPC_RMID, nullptr);
    if (!sent || watchedError != 0) {
      shmdt(shm_.shmaddr);
      image_->data = nullptr;
      XDestroyImage(image_);
      image_ = nullptr;
      return why = "the X server can't attach this program's shared memory (a display on another machine?)", false;
    }
    attached_ = true;
    return true;
  }

  void FreeImage() {
    if (!image_) return;
    if (attached_) {
      XShmDetach(display_, &shm_);
      XSync(display_, False);  // the server lets go before the memory does
      attached_ = false;
    }
    shmdt(shm_.shmaddr);
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
    asked_ = false;  // the detach's round trip came after every put
  }

  SDL_Window* window_;
  Display* display_;  // our own connection: its events are ours alone
  ::Window target_;   // SDL's window
  Visual* visual_;
  int depth_;
  LayoutOptions options_;
  FrameRenderer frame_;
  int completion_;  // the event type of a finished XShmPutImage
  GC gc_ = nullptr;
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
  bool attached_ = false;
  bool asked_ = false;       // a put's completion is due
  int sinceAsked_ = 0;       // presents since it was asked for
  std::vector<Rect> rects_;  // this refresh's, kept for their room
  std::unique_ptr<Presenter> fallback_;
};

bool EnvIs(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, value) == 0;
}

}  // namespace

bool X11PathLikely(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && !EnvIs("QUORVANE_X11_SHM", "0");
}

std::unique_ptr<Presenter> MakeX11Presenter(SDL_Window* window, const LayoutOptions& options, std::string& why) {
  why.clear();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  const std::string prefix = "x11: the picture goes through SDL: ";
  if (EnvIs("QUORVANE_X11_SHM", "0")) return why = prefix + "QUORVANE_X11_SHM=0", nullptr;
  Display* display = XOpenDisplay(DisplayString(info.info.x11.display));
  if (!display) return why = prefix + "can't open a second connection to the X display", nullptr;
  auto refuse = [&](const std::string& reason) {
    XCloseDisplay(display);
    why = prefix + reason;
    return nullptr;
  };
  if (!XShmQueryExtension(display)) return refuse("the X server has no MIT-SHM");
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return refuse("the window is gone");
  const Visual* v = attributes.visual;
  const int r = ByteShift(v->red_mask), g = ByteShift(v->green_mask), b = ByteShift(v->blue_mask);
  // SDL gives its windows a DirectColor visual where there is one, for its
  // gamma ramps, with an identity colour map: the same pixel values as in
  // TrueColor, the ones SDL's own surface would hold.
  const bool direct = v->c_class == TrueColor || v->c_class == DirectColor;
  if (!direct || (attributes.depth != 24 && attributes.depth != 32) || r < 0 || g < 0 || b < 0)
    return refuse("the window's visual is not true colour of 8 bits a channel");
  const PixelFormat format{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                           static_cast<uint32_t>(~(v->red_mask | v->green_mask | v->blue_mask))};
  auto presenter = std::make_unique<X11Presenter>(window, display, info.info.x11.window, attributes.visual,
                                                  attributes.depth, options, format);
  std::string reason;
  if (!presenter->Start(reason)) {
    why = prefix + reason;
    return nullptr;  // the presenter closes its connection
  }
  return presenter;
}

#else  // built without Xlib

std::unique_ptr<Presenter> MakeX11Presenter(SDL_Window*, const LayoutOptions&, std::string& why) {
  why.clear();  // nothing to say at every start: configure said it once
  return nullptr;
}

bool X11PathLikely(SDL_Window*) { return false; }

#endif

}  // namespace platform::sdl
