// desktop.h — what the window needs of the operating system around it, one
// implementation per platform (posix/desktop.cpp, windows/desktop.cpp).
#pragma once

#include <ctime>

namespace platform {

// Before the window's library looks at the desktop (once, before SDL starts).
void PrepareDesktop();
// After the window opens: a child process the window's libraries start (the
// message box of a stop) ends with us when we are killed.
void KeepChildrenWithUs();
// The local time of day of `seconds`, as localtime_r(3).
std::tm LocalTime(std::time_t seconds);

}  // namespace platform
