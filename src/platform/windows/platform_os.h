// platform_os.h — the C runtime's headers for the platform kit's file calls
// (files.h), and stand-ins for the POSIX names Windows lacks. A file here
// has no owner, no links of the POSIX kind, no FIFO and no socket; what asks
// for them finds none.
#pragma once

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#ifndef O_CLOEXEC
#define O_CLOEXEC 0  // OpenFile never makes an inheritable handle
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0  // no FIFO to wait on
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef S_ISLNK
#define S_ISLNK(mode) false
#endif
#ifndef S_ISSOCK
#define S_ISSOCK(mode) false
#endif
#ifndef S_ISFIFO
#define S_ISFIFO(mode) false
#endif
#ifndef S_ISBLK
#define S_ISBLK(mode) false
#endif
