#include "platform/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/run.h"

namespace platform {
using namespace ::host;
namespace {

int wakeWatchdog[2] = {-1, -1};

extern "C" void OnStopSignal(int signal) {
  const int saved = errno;
  RequestQuit();
  const char byte = static_cast<char>(signal);
  // Nothing to do when the pipe is full: the watchdog is awake already.
  [[maybe_unused]] ssize_t n = ::write(wakeWatchdog[1], &byte, 1);
  errno = saved;
}

// Sleeps until a stop signal comes, gives the program its grace to end in
// order (when it does, this thread ends with the process), then ends it. A
// video takes longer than the grace to finish (its encoder holds frames to
// drain, its container a trailer to write): it is waited for while it gets
// on, and the rest of the end has its grace again after it.
void Watchdog() {
  char byte;
  while (::read(wakeWatchdog[0], &byte, 1) != 1) {
    if (errno != EINTR) return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(kStopGraceMs));
  if (AwaitRestore()) std::this_thread::sleep_for(std::chrono::milliseconds(kStopGraceMs));
  if (AwaitVideo()) std::this_thread::sleep_for(std::chrono::milliseconds(kStopGraceMs));
  AbandonRun(StopCode());
}

}  // namespace

void HandleStopSignals() {
  if (wakeWatchdog[0] >= 0) return;
  if (::pipe2(wakeWatchdog, O_CLOEXEC | O_NONBLOCK) != 0) return;
  // The watchdog's end blocks; the handler's never does.
  ::fcntl(wakeWatchdog[0], F_SETFL, 0);
  std::thread(Watchdog).detach();

  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  // Restarted: a read the signal interrupts goes on rather than failing as if
  // the file were missing; the watchdog ends it if it never returns.
  stop.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2}) ::sigaction(signal, &stop, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  // Past a file size limit (ulimit -f) a write fails with EFBIG instead of the
  // process being killed, so the output that hit it is named and the run ends
  // with the failed output's status.
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform
