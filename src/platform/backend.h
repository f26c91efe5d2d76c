// backend.h — all a backend needs at once: the run it serves (platform/run.h:
// the Backend interface, the configuration, the lifecycle), the machine it
// presents and feeds keys to (host/machine.h), and the state hash and
// screenshots (platform/picture/screenshot.h).
#pragma once

#include "host/machine.h"
#include "platform/picture/screenshot.h"
#include "platform/run.h"
