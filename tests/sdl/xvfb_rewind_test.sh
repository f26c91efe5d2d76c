#!/usr/bin/env bash
# The rewind in a real X window: start the game under Xvfb, go past the title
# into the menu, press Down, let two seconds pass, then hold F8 for several
# seconds (the game holds still: the hash log does not move) and let it go.
# The game goes on from a refresh before the Down: the recording no longer has
# it, and the run's recording, replayed headless, gives the window run's hash
# log refresh for refresh, so after the rewind both describe the one timeline
# kept. Exit 77 (skipped) without Xvfb or xdotool, or without the data set.
set -euo pipefail
# shellcheck source=tests/support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh" "$1" "$2"
xvfb_test Xvfb xdotool
xvfb_start 1024x768x24

window_run

to_menu
press Down
down=$pressed
wait_tick $((down + 140))

xdotool keydown F8
sleep 1
held=$(log_tick)
sleep 4
[ "$(log_tick)" = "$held" ] || fail "the game went on while F8 was held (tick $held, then $(log_tick))"
xdotool keyup F8
# The restore empties the recording and the replay writes it again without the Down.
wait_for "the rewind" sh -c "! grep -q Down '$work/live/run.rec'"
wait_for "play after the rewind" sh -c "[ \$(tail -n1 '$work/live/run.hash' | cut -d' ' -f1) -gt $((held - 100)) ]"

stop_game
if grep -q 'F8' "$work/live/run.rec"; then fail "the rewind key reached the game: $(cat "$work/live/run.rec")"; fi

replay_rec "$work/live/run.rec"
same_end
last=$(tail -n1 "$work/live/run.hash" | cut -d' ' -f1)
echo "ok: Down at tick $down, F8 held at tick $held, $last refreshes of the kept timeline replayed alike"
