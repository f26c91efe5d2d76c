// A browser tab is never sent a signal: the page's own end is the tab's.
#include "platform/signals.h"

namespace platform {

void HandleStopSignals() {}

}  // namespace platform
