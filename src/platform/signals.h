// signals.h — the ways the process is told to stop from outside.
//
// Usage (main, before anything that may block): platform::HandleStopSignals().
// SIGINT, SIGTERM, SIGHUP (a closed terminal), SIGQUIT, SIGUSR1 and SIGUSR2 then
// ask for an orderly stop: the start of the next refresh ends the program with
// status 0, its logs complete (the recording's end line says `signal`). When
// no refresh comes soon (a read blocked on a FIFO, a message box open at the
// stop), a watchdog ends the process kStopGraceMs after the signal with
// platform::AbandonRun: the logs end at their last whole line, a
// video is first finished with every frame up to the stop (for as long as its
// encoder gets on: platform::AwaitVideo), and the status is the stop's own when
// one was under way, else 0 (74 when the wait was an output's write or the
// video could not be finished, which is then named on stderr). SIGPIPE is
// ignored: a write to a closed pipe fails with EPIPE, which the run handles;
// so is SIGXFSZ: a write past the file size limit fails with EFBIG, a failed
// output like any other.
#pragma once

namespace platform {

inline constexpr int kStopGraceMs = 50;

void HandleStopSignals();

}  // namespace platform
