#!/usr/bin/env bash
# The real game in a real X window: start it under Xvfb with a Finnish keyboard
# layout and SDL's own choice of driver, send real key events with xdotool (past
# the title, down the menu into the code box, then "1", "ä" and "Ä"; each once
# the run's hash log shows the tick for it), take an F12 screenshot, toggle
# fullscreen with Alt+Enter and back with F11, and stop it with SIGTERM. The settings file starts with a bad
# line (reported once, skipped) and gets the toggle's line beside it. Then
# check what the window run did against headless runs:
#   - a headless run of the same keys as a script shows the same code box;
#   - the run's own recording, replayed headless, gives the same hash for every
#     refresh and the same picture at the tick of the F12 shot.
# Exit 77 (skipped) without Xvfb, xdotool or setxkbmap, or without the data set.
set -euo pipefail
# shellcheck source=tests/support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh" "$1" "$2"
xvfb_test Xvfb xdotool setxkbmap
xvfb_start 1280x1024x24 "fi"

# The settings file starts with a bad line. SDL chooses the driver itself, as
# for a player. HOME is empty and stays so: everything the run keeps goes under
# the XDG directories it was given.
mkdir -p "$work/config/quorvane" "$work/home"
printf '# by hand\nscale = banana\n' >"$work/config/quorvane/quorvane.conf"
game_env=(-u SDL_VIDEODRIVER HOME="$work/home")
game_start "$work/live" --data-dir "$data" --scale 2 --record run.rec
game_pid=$game
game_window
xdotool windowfocus --sync "$window"

# Each key once the run has reached the tick where the headless script below
# presses it: counted from the tick the key before it reached the game.
to_menu  # from "Aloita uusi peli" down to "Salasana"
press Down
wait_tick $((pressed + 35))
press Return                   # the code box
wait_tick $((pressed + 70))
press 1
press adiaeresis               # the key right of ö on a Finnish keyboard
press Adiaeresis
wait_tick $((pressed + 35))
xdotool key F12                # a screenshot: not passed to the game
wait_for "the F12 screenshot" grep -q 'screenshot .*quorvane-0001.png (tick' "$work/live/err.txt"
conf=$work/config/quorvane/quorvane.conf
xdotool key alt+Return         # fullscreen, kept in the settings file
wait_for "the fullscreen line in the settings file" grep -q '^fullscreen = yes$' "$conf"
xdotool key F11                # and back, as F11 toggles it too
wait_for "the windowed line in the settings file" grep -q '^fullscreen = no$' "$conf"

kill -TERM "$game_pid"
stopped=$(date +%s%N)
status=0
wait "$game_pid" || status=$?
took=$(( ($(date +%s%N) - stopped) / 1000000 ))
game=
[ "$status" -eq 0 ] || fail "SIGTERM ended the window run with exit $status"
[ "$took" -lt 1000 ] || fail "SIGTERM took $took ms to end the window run"

shot=$work/xdg/quorvane/screenshots/quorvane-0001.png
[ -s "$shot" ] || fail "F12 wrote no screenshot"
tick=$(sed -n 's/.*screenshot .*quorvane-0001.png (tick \([0-9]*\)).*/\1/p' "$work/live/err.txt")
[ -n "$tick" ] || fail "F12 did not report its tick"
rec=$work/live/run.rec
grep -qx 'down Apostrophe 132' "$rec" || fail "ä did not reach the game as 132: $(cat "$rec")"
grep -qx 'down Apostrophe 142' "$rec" || fail "Ä did not reach the game as 142: $(cat "$rec")"
if grep -q 'F1[12]' "$rec"; then fail "F11 or F12 reached the game"; fi

[ "$(grep -c 'quorvane.conf: line 2: scale wants .*, ignored' "$work/live/err.txt")" = 1 ] ||
  fail "the bad line of the settings file was not reported exactly once"
[ "$(cat "$conf")" = "$(printf '# by hand\nscale = banana\nfullscreen = no')" ] ||
  fail "Alt+Enter and F11 did not keep their line and the player's: $(cat "$conf")"
[ "$(find "$work/config/quorvane" -mindepth 1 | wc -l)" = 1 ] || fail "the settings write left files behind: $(ls "$work/config/quorvane")"
kept=$(cd "$work" && find home xdg config -type f | sort | tr '\n' ' ')
[ "$kept" = "config/quorvane/quorvane.conf xdg/quorvane/screenshots/quorvane-0001.png " ] ||
  fail "the window run wrote other files than its settings and screenshot: $kept"

# The same keys as a script, with timing of its own: the code box is still.
mkdir "$work/script"
cat >"$work/script/keys.txt" <<'KEYS'
wait 140
press Space
wait 175
press Down
wait 35
press Enter
wait 70
type 1
down Apostrophe 132
up Apostrophe
down LShift
down Apostrophe 142
up Apostrophe
up LShift
wait 35
shot code.png
KEYS
(cd "$work/script" && "$quorvane" --headless --data-dir "$data" --input keys.txt >/dev/null 2>&1) || true
cmp -s "$shot" "$work/script/code.png" || fail "the window's F12 shot differs from the scripted headless run"

# The recording replayed: every refresh hashes alike, and the F12 moment matches.
# The recording keeps the run's end: the replay stops where the window run did.
replay_rec "$rec" --shot-at "$tick:replay.png"
cmp -s "$shot" "$work/replay/replay.png" || fail "the replay's picture at tick $tick differs from the F12 shot"
last=$(tail -n1 "$work/live/run.hash" | cut -d' ' -f1)
[ "$last" -gt "$tick" ] || fail "the window run's hash log ends at tick $last"
same_end
echo "ok: window run to the code box matches headless (F12 at tick $tick, $last refreshes compared)"
