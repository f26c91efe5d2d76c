#!/usr/bin/env bash
# The window's menu in a real X window, driven by real key events: past the
# title into the game's menu, F1 opens the window's menu and its Save state
# writes slot 1; the game's cursor moves, the menu saves slot 2 and the cursor
# moves again. Each save keeps its picture beside it; slot 2's is taken away,
# as a slot of an older version has none, and a slot that is no state at all
# is put in as the newest. The menu's list shows it refused and the older
# good slots past it, and the oldest, slot 1, is loaded from there. Play goes
# on, and the menu's Undo load puts back the game the load replaced, where
# it was left. The settings change the window's scale at once and the
# language for the next start. Play goes on again; paused, F12 and the menu's Screenshot
# take the same picture; the game is stopped with SIGTERM. Neither F1 nor any
# key pressed in the menu is in the recording, which holds the kept timeline
# only, and replayed headless it gives the window run's hash log refresh for
# refresh.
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
for n in 1 2; do
  [ "$(head -c 8 "$states/state-000$n.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
    fail "slot $n has no picture beside it"
done
rm "$states/state-0002.png"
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

# Undo load (the fourth row, there since the load): back to the game as the
# load found it, its two Downs in the recording again.
xdotool key --delay 60 F1 Down Down Down
sleep 0.2
started=$(date +%s%N)
xdotool key Return
wait_for "the undo of the load" sh -c "[ \$(grep -c '^down Down' '$work/live/run.rec') = 2 ]"
undone=$(( ($(date +%s%N) - started) / 1000000 ))
wait_for "play after the undo" sh -c "[ \$(tail -n1 '$work/live/run.hash' | cut -d' ' -f1) -gt $((before + 35)) ]"
press Down
wait_tick $((pressed + 35))

# Settings (the eighth row): the window's scale from 1 to 2 (its second row,
# Right) is in effect at once; the language (its eighth) is the next start's:
# the file says Finnish, and this run and its recording stay English.
conf=$work/config/quorvane/quorvane.conf
xdotool key --delay 60 F1 Down Down Down Down Down Down Down Return Down Right \
  Down Down Down Down Down Down Return Escape Escape
wait_for "the scale in the settings file" grep -q '^scale = 2$' "$conf"
wait_for "the language in the settings file" grep -q '^language = fi$' "$conf"
wait_for "the window at scale 2" sh -c "xdotool getwindowgeometry '$window' | grep -q 'Geometry: 640x480'"
grep -q '^language en$' "$work/live/run.rec" || fail "the recording lost its language"

# Paused, F12 and then the menu's Screenshot (its sixth row, after Undo load
# and Rewind) take the same refresh: the menu is in neither picture.
shots=$work/xdg/quorvane/screenshots
xdotool key --delay 60 Pause F12
wait_for "the F12 screenshot" test -s "$shots/quorvane-0001.png"
xdotool key --delay 60 F1 Down Down Down Down Down Return
wait_for "the menu's screenshot" grep -q "quorvane-0002.png" "$work/live/err.txt"
cmp -s "$shots/quorvane-0001.png" "$shots/quorvane-0002.png" || fail "the menu's screenshot differs from F12's"
# Still paused, the menu's video of the session so far (its seventh row): a
# second run makes it beside the screenshots, a frame for each refresh of
# the kept timeline up to here, while the game holds.
at=$(log_tick)
xdotool key --delay 60 F1 Down Down Down Down Down Down Return
wait_for "the session's video" grep -q "quorvane: video $shots/quorvane-video-0001.mkv" "$work/live/err.txt"
if command -v ffprobe >/dev/null; then
  frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 \
    "$shots/quorvane-video-0001.mkv")
  { [ "$frames" -ge $((at - 1)) ] && [ "$frames" -le $((at + 1)) ]; } ||
    fail "the video has $frames frames, the session $at refreshes"
fi
[ -z "$(find "$shots" -name '.quorvane-video-*')" ] || fail "the video's events were left beside it"
xdotool key --delay 60 Pause

stop_game
if grep -qE ' (F1|Esc|Enter|F5|F9)( |$)' "$work/live/run.rec"; then
  fail "a key of the menu reached the game: $(cat "$work/live/run.rec")"
fi
[ "$(grep -c '^down Down' "$work/live/run.rec")" = 3 ] || fail "the recording is not the kept timeline"
{ [ -s "$states/state-0002.txt" ] && [ -s "$states/state-0003.txt" ]; } || fail "a load took a slot away"

# The recording keeps where and how the session ended: its replay ends there too.
replay_rec "$work/live/run.rec"
same_end
last=$(log_tick)
echo "ok: slot 1 saved at tick $end from the menu, loaded from its list at tick $before in $loaded ms" \
  "(key to recording rewritten), undone in $undone ms, $last refreshes of the kept timeline replayed alike"
