// first_picture — waits on an X display for the window whose name starts with
// NAME ("Quorvane" unless told) and prints the wall-clock time (nanoseconds
// since the epoch) at which it first shows a pixel that is not black.
// bench/live_cpu.sh starts it before the program and subtracts the program's
// start. Gives up after 20 seconds (exit 1).
//
// Usage: first_picture [NAME]   (DISPLAY from the environment)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static long long Now(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static const char* wanted = "Quorvane";

static Window Find(Display* d, Window w) {
  char* name = NULL;
  if (XFetchName(d, w, &name) && name) {
    const int match = strncmp(name, wanted, strlen(wanted)) == 0;
    XFree(name);
    if (match) return w;
  }
  Window root, parent, *children = NULL;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) found = Find(d, children[i]);
    if (children) XFree(children);
  }
  return found;
}

static int ShowsAnything(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return 0;
  XImage* image = XGetImage(d, w, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
  if (!image) return 0;
  int any = 0;
  for (int y = 0; y < a.height && !any; y += 2)
    for (int x = 0; x < a.width && !any; x += 2) any = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
  XDestroyImage(image);
  return any;
}

static int IgnoreErrors(Display* d, XErrorEvent* e) {
  (void)d, (void)e;
  return 0;  // a window that went away between the search and the look
}

int main(int argc, char** argv) {
  if (argc > 1) wanted = argv[1];
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  XSetErrorHandler(IgnoreErrors);
  const long long until = Now(CLOCK_MONOTONIC) + 20000000000LL;
  Window w = 0;
  while (Now(CLOCK_MONOTONIC) < until) {
    if (!w) w = Find(d, DefaultRootWindow(d));
    if (w && ShowsAnything(d, w)) {
      printf("%lld\n", Now(CLOCK_REALTIME));
      return 0;
    }
    usleep(1000);
  }
  return 1;
}
