#!/usr/bin/env bash
# The window's menu in a real X window, driven by real key events: past the
# title into the game's menu, F1 opens the window's menu and its Save state
# writes slot 1; the game's cursor moves, the menu saves slot 2 and the cursor
# moves again. A slot that is no state at all is put in as the newest; the
# menu's list shows it refused and the older good slots past it, and the
# oldest, slot 1, is loaded from there. Play goes on; paused, F12 and the
# menu's Screenshot take the same picture; the game is stopped with SIGTERM. Neither F1 nor any key pressed in the menu is in the recording,
# which holds the kept timeline only, and replayed headless it gives the window
# run's hash log refresh for refresh.
# Exit 77 (skipped) without Xvfb or xdotool, or without the data set.
set -euo pipefail
# shellcheck source=tests/support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh" "$1" "$2"
xvfb_test Xvfb xdotool
xvfb_start 1024x768x24

window_run --language en

to_menu

states=$work/xdg/quorvane/states
# Opens the menu and saves from it (its second row); waits for slot $1.
menu_save() {
  xdotool key --delay 60 F1 Down Return
  wait_for "slot $1 from the menu" test -s "$states/state-000$1.txt"
}

menu_save 1
read -r _ end hash _ < <(tail -n1 "$states/state-0001.txt")
grep -q "^$end $hash\$" "$work/live/run.hash" || fail "the window run logged no '$end $hash' for slot 1's end"
press Down
wait_tick $((pressed + 35))
menu_save 2
press Down
wait_tick $((pressed + 35))
[ "$(grep -c '^down Down' "$work/live/run.rec")" = 2 ] || fail "the game did not get its two Downs"
printf 'not a state\n' >"$states/state-0003.txt"

# Load state (third row), past the refused slot 3 and slot 2 to slot 1, and its Load.
before=$(log_tick)
xdotool key --delay 60 F1 Down Down Return Down Down Return
# The list is open on slot 1's screen: the game still holds.
sleep 0.3
held=$(log_tick)
sleep 0.3
[ "$(log_tick)" = "$held" ] || fail "the game ran on while the menu was open"
started=$(date +%s%N)
xdotool key Return
wait_for "the load of slot 1" sh -c "! grep -q Down '$work/live/run.rec'"
loaded=$(( ($(date +%s%N) - started) / 1000000 ))
wait_for "play after the load" sh -c "[ \$(tail -n1 '$work/live/run.hash' | cut -d' ' -f1) -gt $((end + 35)) ]"
press Down
wait_tick $((pressed + 35))

# Paused, F12 and then the menu's Screenshot (its fourth row) take the same
# refresh: the menu is in neither picture.
shots=$work/xdg/quorvane/screenshots
xdotool key --delay 60 Pause F12
wait_for "the F12 screenshot" test -s "$shots/quorvane-0001.png"
xdotool key --delay 60 F1 Down Down Down Return
wait_for "the menu's screenshot" grep -q "quorvane-0002.png" "$work/live/err.txt"
cmp -s "$shots/quorvane-0001.png" "$shots/quorvane-0002.png" || fail "the menu's screenshot differs from F12's"
xdotool key --delay 60 Pause

stop_game
if grep -qE ' (F1|Esc|Enter|F5|F9)( |$)' "$work/live/run.rec"; then
  fail "a key of the menu reached the game: $(cat "$work/live/run.rec")"
fi
[ "$(grep -c '^down Down' "$work/live/run.rec")" = 1 ] || fail "the recording is not the kept timeline"
{ [ -s "$states/state-0002.txt" ] && [ -s "$states/state-0003.txt" ]; } || fail "a load took a slot away"

# The recording keeps where and how the session ended: its replay ends there too.
replay_rec "$work/live/run.rec"
same_end
last=$(log_tick)
echo "ok: slot 1 saved at tick $end from the menu, loaded from its list at tick $before in $loaded ms" \
  "(key to recording rewritten), $last refreshes of the kept timeline replayed alike"
