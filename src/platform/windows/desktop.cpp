// The window's surroundings on Windows: no session bus to keep SDL from
// looking for, and the message box of a stop is a window of our own process.
#include "platform/desktop.h"

namespace platform {

void PrepareDesktop() {}

void KeepChildrenWithUs() {}

std::tm LocalTime(std::time_t seconds) {
  std::tm local{};
  localtime_s(&local, &seconds);
  return local;
}

}  // namespace platform
