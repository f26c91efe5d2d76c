#!/usr/bin/env bash
# Key rebinding in a real X window, driven by real key events: past the title
# into the game's menu, F1 opens the window's menu, its Keys screen rebinds the
# game's Down to S by pressing S, and Esc twice closes the menu. The settings
# file gets the binding at once, beside the player's own lines. Play goes on:
# S moves the game's cursor down, so the recording has Down for it, and the
# Down key, swapped, gives s. None of the menu's keys, nor the S pressed for
# the Keys screen, is in the recording, and replayed headless it gives the
# window run's hash log refresh for refresh.
# Exit 77 (skipped) without Xvfb or xdotool, or without the data set.
set -euo pipefail
# shellcheck source=tests/support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh" "$1" "$2"
xvfb_test Xvfb xdotool
xvfb_start 1024x768x24

conf=$work/config/quorvane/quorvane.conf
mkdir -p "$(dirname "$conf")"
printf '# by hand\nmenu-hint = no\n' >"$conf"

window_run --language en
to_menu
edges=$(rec_edges)

# Keys is the main screen's fourth row from the end (Up from Resume goes round
# to Quit, then the hall of fame and Help), Down the fourth of its rows.
xdotool key --delay 60 F1 Up Up Up Up Return Down Down Down Return
sleep 0.3
started=$(date +%s%N)
xdotool key s
wait_for "the binding in the settings file" grep -qx 's = Down' "$conf"
saved=$(( ($(date +%s%N) - started) / 1000000 ))
grep -qx 'Down = s' "$conf" || fail "Down was not swapped to s: $(cat "$conf")"
xdotool key --delay 60 Escape Escape
[ "$(rec_edges)" = "$edges" ] || fail "a key of the menu reached the game: $(tail -n4 "$work/live/run.rec")"

press s
wait_tick $((pressed + 35))
[ "$(grep -E '^(down|up) ' "$work/live/run.rec" | tail -n2 | tr '\n' ' ')" = "down Down up Down " ] ||
  fail "S did not give the game Down: $(tail -n4 "$work/live/run.rec")"
press Down
wait_tick $((pressed + 35))
[ "$(grep -E '^(down|up) ' "$work/live/run.rec" | tail -n2 | tr '\n' ' ')" = "down s up s " ] ||
  fail "the Down key did not give s: $(tail -n4 "$work/live/run.rec")"

stop_game
if grep -qE ' (F1|Esc|Enter)( |$)' "$work/live/run.rec"; then
  fail "a key of the menu reached the game: $(cat "$work/live/run.rec")"
fi
[ "$(grep -c '^down ' "$work/live/run.rec")" = 3 ] || fail "the recording holds other keys: $(cat "$work/live/run.rec")"
{ grep -qx '# by hand' "$conf" && grep -qx 'menu-hint = no' "$conf"; } || fail "the player's lines were lost: $(cat "$conf")"

replay_rec "$work/live/run.rec"
same_end
echo "ok: Down rebound to S from the menu, saved as '$(grep -x 's = Down' "$conf")' and" \
  "'$(grep -x 'Down = s' "$conf")' within $saved ms of the key; $(log_tick) refreshes replayed alike"
