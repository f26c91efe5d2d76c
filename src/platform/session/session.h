// session.h — what a run keeps beside the machine: the recording, the refresh
// hash log and the screenshots asked for on the command line or in the script.
//
// Usage: main() calls CheckOutputs before the machine starts: a file that can't
// be written, two outputs on one file, or an output on the input script or on
// a data file is a bad command line, named in the message it returns ("" when
// all is well); Discard when the run then can't start after all. The run
// (platform/run.cpp) calls Begin at start (it opens whatever CheckOutputs did
// not), OnRefresh at the start of every refresh, OnKey for every key event the
// machine gets, Shot for a shot of the script, and End at the end. A write
// that fails later is reported once on stderr, that output is given up, and
// End answers false. Abandon is for an end without unwinding, from any thread.
//
// The player's files are replaced only once the run has started: until the
// first refresh each output is written to a file beside its own (FILE.tmp.PID,
// through links to the file at their end, with the old file's mode), renamed
// over it then; a video's replacement once the video is finished, so that the
// player's old video stays until a whole new one takes its place. A run that
// ends sooner (a bad start, no display, a data file missing at start-up, a
// stop) leaves every file as it was. FIFOs, devices and
// the files of /dev and /proc are written where they are. Each line goes out
// with one write, so an end at any moment leaves an output at a line boundary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <optional>

#include "host/keys.h"
#include "platform/session/checkpoints.h"
#include "platform/session/config.h"

namespace platform::session {
using namespace ::host;

// `input`: the --input script, which no output may write over.
std::string CheckOutputs(const Config& config, const std::string& input);
// Why this build can make no video ("" when it can make them): --video's refusal.
std::string NoVideos();
// The outputs closed and their replacements removed: the run did not start.
void Discard();
void Begin(const Config& config);
void OnRefresh(uint64_t tick);
void OnKey(KeyCode key, bool down, int character, bool repeat);
void Shot(const std::string& file);
// An output of the run failed (`what` names it); the run ends with kOutputFailed.
void OutputFailed(const std::string& what, int error);
// The run starts again from tick 0 (a state loaded): a hash log and a
// recording that are regular files are emptied to be written afresh (the
// recording from its clock line); a pipe or a FIFO just goes on with the new
// timeline's lines, its ticks starting again from 0. A video ends there,
// closed as at the end of the run.
void Rewind(TimeOfDay clock, uint8_t language);
// Where the hash log and the recording stand, for a checkpoint; nullopt when
// one of them is written in place (a pipe, a FIFO, a device), where what is
// written can't be taken back.
std::optional<OutputsMark> Mark();
// The run goes on from a checkpoint: the hash log and the recording cut back
// to `mark`, so that they go on as a replay from the start would have them. A
// video ends there, as at Rewind.
void RewindTo(const OutputsMark& mark);
// `end`: how the session ended, the recording's last line (none for an end the
// recording can't replay to, a refused state's).
bool End(const std::optional<ScriptEnd>& end);
// From any thread, for a stop the run is slow to reach: waits while the video
// is finished with the frames it was given (video.h: kStallMs, kFinishMs).
// True when it is finished and the rest of the end may go on.
bool AwaitVideo();
// For an end without unwinding, from any thread: a finished video goes over
// the player's file, and the replacements of a run that had not started, or
// of a video that could not be finished, are removed. True when an output
// was being written and never returned (a FIFO whose reader stopped reading),
// the video could not be finished, or its last write failed unreported: it is
// named on stderr, and the run's end is a failed output.
bool Abandon();

}  // namespace platform::session
