// platform_os.h — the POSIX headers the platform kit's file calls use (files.h).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
