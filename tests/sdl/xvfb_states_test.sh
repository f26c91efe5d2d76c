#!/usr/bin/env bash
# Save states in a real X window: start the game under Xvfb, go past the title
# into the menu, press F5 (the state lands in slot 1 of the data folder), move
# the menu's cursor, press F9 (the state is loaded: the game runs again from
# its start flat out to the saved refresh and goes on), press Down again, and
# stop the game with SIGTERM. The slot names the refresh it ends at with the
# hash the window run logged there; the run's recording, replayed headless,
# gives the window run's hash log refresh for refresh, so after the load both
# describe the one timeline kept.
# Then a load that would replay for ten seconds (two million refreshes of
# typing, its hash wrong): Esc while it replays gives it up and the game goes on as it
# was, and SIGTERM while it replays ends the run in order with the session's
# own recording, not the half-replayed state's.
# Exit 77 (skipped) without Xvfb or xdotool, or without the data set.
set -euo pipefail
# shellcheck source=tests/support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh" "$1" "$2"
xvfb_test Xvfb xdotool
xvfb_start 1024x768x24

window_run

to_menu

slot=$work/xdg/quorvane/states/state-0001.txt
xdotool key --delay 60 F5
wait_for "slot 1" test -s "$slot"
read -r _ end hash _ < <(tail -n1 "$slot")
grep -q "^$end $hash\$" "$work/live/run.hash" || fail "the window run logged no '$end $hash' for the state's end"
press Down
wait_tick $((pressed + 35))
before=$(log_tick)
xdotool key --delay 60 F9
# The load empties the recording and the replay writes it again: the Down
# pressed after the save is no longer in it.
wait_for "the load" sh -c "! grep -q Down '$work/live/run.rec'"
wait_for "play after the load" sh -c "[ \$(tail -n1 '$work/live/run.hash' | cut -d' ' -f1) -gt $((end + 35)) ]"
press Down
wait_tick $((pressed + 35))

stop_game
if grep -q 'F5\|F9' "$work/live/run.rec"; then fail "a host key reached the game: $(cat "$work/live/run.rec")"; fi
[ "$(grep -c '^down Down' "$work/live/run.rec")" = 1 ] || fail "the recording is not the kept timeline"

replay_rec "$work/live/run.rec"
same_end
last=$(tail -n1 "$work/live/run.hash" | cut -d' ' -f1)
echo "ok: saved at tick $end, loaded at tick $before, $last refreshes of the kept timeline replayed alike"

long=$work/xdg/quorvane/states/state-0002.txt
{
  sed -n '1,/^clock/p' "$slot"
  echo "wait 300"
  typed=$(printf 'a%.0s' $(seq 1000))
  for _ in $(seq 2000); do echo "type $typed"; done
  echo "state-end $((300 + 2000000)) 0123456789abcdef"
} >"$long"
game_start "$work/long" --data-dir "$data" --scale 1 --record run.rec
game_pid=$game
game_window
xdotool windowfocus --sync "$window"
to_menu
press Down
session=$(cat "$game_dir/run.rec")
at=$(log_tick)
for stop in Escape SIGTERM; do
  xdotool key --delay 60 F9
  # The load empties the recording; the replay writes the state's clock line again.
  wait_for "the long load" sh -c "! grep -q Down '$game_dir/run.rec'"
  sleep 0.5
  if [ "$stop" = Escape ]; then
    asked=$(date +%s%N)
    xdotool key --delay 60 Escape
    XVFB_DEADLINE=5 wait_for "the load given up" sh -c "grep -q '^down Down' '$game_dir/run.rec' && [ \$(tail -n1 '$game_dir/run.hash' | cut -d' ' -f1) -ge $at ]"
    cancelled=$(( ($(date +%s%N) - asked) / 1000000 ))
    [ "$(head -c ${#session} "$game_dir/run.rec")" = "$session" ] || fail "the game did not go on as it was"
  else
    stop_game
    # The session's events, then where and how it stopped: its closing wait and end line.
    tail -n1 "$game_dir/run.rec" | grep -qx 'end [0-9]* signal [0-9a-f]\{16\}' || fail "the recording does not end with the stop"
    [ "$(sed '$d' "$game_dir/run.rec" | sed '${/^wait /d}')" = "$session" ] ||
      fail "the recording is not the session's: $(head -c 300 "$game_dir/run.rec")"
  fi
done
echo "ok: a long load given up $cancelled ms after Esc, and SIGTERM during one kept the session's recording"
