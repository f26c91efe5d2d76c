#include "platform/desktop.h"

#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace platform {
namespace {

// The message box of a stop runs in a child process of its own; it must not
// outlive us when we are killed while it is open. (Any other child SDL's
// libraries start goes with us as well.)
extern "C" void DieWithParent() { prctl(PR_SET_PDEATHSIG, SIGKILL); }

}  // namespace

// Where no session bus is named and none is at its usual place, D-Bus would
// run dbus-launch at every start to look for one tied to the X display (SDL
// asks for the bus for the screen saver and input methods, which then go
// without it, as they would with no bus found). The address is set for this
// process only, before SDL looks, so that D-Bus knows at once there is none.
void PrepareDesktop() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && access((std::string(runtime) + "/bus").c_str(), F_OK) == 0) return;
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

void KeepChildrenWithUs() { pthread_atfork(nullptr, nullptr, DieWithParent); }

std::tm LocalTime(std::time_t seconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

}  // namespace platform
