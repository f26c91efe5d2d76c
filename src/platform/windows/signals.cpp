// The stop from outside on Windows: Ctrl+C, Ctrl+Break and the console's
// close come to a console control handler, which the system runs on a thread
// of its own. It asks for the same orderly stop as the POSIX signals do and
// is the watchdog itself: after the grace it ends the process with
// platform::AbandonRun, a video first finished as far as its encoder gets on. A
// closed console ends the process once the handler returns, so it never does.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/run.h"
#include "platform/signals.h"

namespace platform {
using namespace ::host;
namespace {

BOOL WINAPI OnConsoleStop(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: break;
    default: return FALSE;
  }
  RequestQuit();
  std::this_thread::sleep_for(std::chrono::milliseconds(kStopGraceMs));
  if (AwaitRestore()) std::this_thread::sleep_for(std::chrono::milliseconds(kStopGraceMs));
  if (AwaitVideo()) std::this_thread::sleep_for(std::chrono::milliseconds(kStopGraceMs));
  AbandonRun(StopCode());
  return TRUE;
}

}  // namespace

void HandleStopSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  ::SetConsoleCtrlHandler(OnConsoleStop, TRUE);
  // What the program prints is the same bytes as on every other platform,
  // on a console or piped: no \n turned into \r\n.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
}

}  // namespace platform
