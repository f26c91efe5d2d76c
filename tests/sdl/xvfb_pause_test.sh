#!/usr/bin/env bash
# The pause in a real X window: start the game under Xvfb, go past the title
# once the run's hash log shows the tick for it, then
#   - press Pause: two F12 shots a second apart report the same tick, Down
#     pressed meanwhile never reaches the game, and the shots are the game's own
#     picture (no pause sign); Pause again, and time runs on;
#   - move the focus to another window for two seconds and back: logical time
#     stood still for most of it;
#   - the window carries the 64x64 icon;
# and stop it with SIGTERM. The hash log lacks the paused seconds, and the
# run's recording, replayed headless, gives the window run's hash for every
# refresh and its picture at the paused tick.
# Exit 77 (skipped) without Xvfb, xdotool or xprop, or without the data set.
set -euo pipefail
# shellcheck source=tests/support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh" "$1" "$2"
xvfb_test Xvfb xdotool xprop xwininfo
xvfb_start 1024x768x24

window_run

# Takes an F12 shot and prints the tick it reports.
shot_tick() {
  local name tick
  name=$(printf 'quorvane-%04d.png' $(($(grep -c 'screenshot ' "$game_dir/err.txt") + 1)))
  xdotool key --delay 60 F12
  wait_for "F12 shot $name" grep -q "screenshot .*$name (tick" "$game_dir/err.txt"
  tick=$(sed -n "s/.*screenshot .*$name (tick \([0-9]*\)).*/\1/p" "$game_dir/err.txt")
  [ -n "$tick" ] || fail "F12 shot $name did not report its tick"
  echo "$tick"
}

to_menu

xdotool key --delay 60 Pause
paused=$(shot_tick)
xdotool key --delay 60 Down   # held back by the pause
sleep 1                       # a second of the pause: no tick may pass in it
still=$(shot_tick)
[ "$paused" = "$still" ] || fail "logical time ran during the pause: ticks $paused and $still"
xdotool key --delay 60 Pause
wait_tick $((still + 35))     # time runs on (or the wait fails)
after=$(shot_tick)
[ "$after" -gt "$still" ] || fail "time did not run on after the pause (tick $after)"

# Another window takes the focus for two seconds.
root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
before=$(shot_tick)
start=$(date +%s%N)
xdotool windowfocus --sync "$root"
sleep 2                       # two seconds without the focus
away=$(log_tick)
xdotool windowfocus --sync "$window"
wait_tick $((away + 1))       # time runs again
back=$(shot_tick)
wall=$(( ($(date +%s%N) - start) / 1000000 ))
ran=$(( (back - before) * 1000 / 70 ))
[ "$wall" -ge 2000 ] || fail "the focus test took $wall ms"
[ $((wall - ran)) -ge 1200 ] || fail "logical time ran while the window was without focus ($ran ms of $wall ms)"

icon=$(xprop -id "$window" _NET_WM_ICON)
[[ $icon == *"Icon (64 x 64)"* ]] || fail "the window has no 64x64 icon: $icon"

stop_game

rec=$work/live/run.rec
if grep -q 'Down\|Pause\|F12' "$rec"; then fail "a key of the pause reached the game: $(cat "$rec")"; fi

replay_rec "$rec" --shot-at "$paused:replay.png"
cmp -s "$work/xdg/quorvane/screenshots/quorvane-0001.png" "$work/replay/replay.png" ||
  fail "the shot taken during the pause is not the game's picture at tick $paused"
last=$(tail -n1 "$work/live/run.hash" | cut -d' ' -f1)
[ "$last" -gt "$back" ] || fail "the window run's hash log ends at tick $last"
# About three and a half seconds of the run were paused: the hash log lacks them.
logged=$(( last * 1000 / 70 ))
[ $((lived - logged)) -ge 2500 ] || fail "the hash log covers $logged ms of a $lived ms run with pauses in it"
same_end
echo "ok: paused at tick $paused, focus away ${wall} ms with ${ran} ms of game time," \
  "$logged ms of $lived ms logged, $last refreshes replayed alike"
