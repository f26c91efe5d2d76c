// headless.h — the backend without a window: no pacing, no presenting; the text
// console reaches stdout, key events come only from the input script.
#pragma once

#include <memory>

#include "host/backend.h"

namespace host {

std::unique_ptr<Backend> MakeHeadlessBackend();

}  // namespace host
